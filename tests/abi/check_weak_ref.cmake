# LIB refers to zeltNvramConfig_generation weakly (nm -D: "w"), so it loads
# with an NVRAM library that does not define it.
execute_process(COMMAND ${NM} -D ${LIB} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()
if(NOT out MATCHES "\n *w zeltNvramConfig_generation")
  message(FATAL_ERROR "zeltNvramConfig_generation is not a weak reference of ${LIB}")
endif()
