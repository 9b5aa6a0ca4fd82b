# cmake -DCXX=... -DREADELF=... -DSRC=... -DOBJ=... -DFLAGS=a|b|c -P check_strl_object.cmake
# Compiles the exported strlcpy/strlcat beside a C library's declarations
# and checks that both stay global, default-visibility definitions.
string(REPLACE "|" ";" FLAGS "${FLAGS}")
execute_process(COMMAND ${CXX} ${FLAGS} -c -o ${OBJ} ${SRC} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "compile failed:\n${err}")
endif()
execute_process(COMMAND ${READELF} -sW ${OBJ} OUTPUT_VARIABLE syms RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf failed")
endif()
foreach(name strlcpy strlcat)
  if(NOT syms MATCHES "FUNC +GLOBAL +DEFAULT +[0-9]+ ${name}\n")
    message(FATAL_ERROR "${name} is not a global default-visibility definition:\n${syms}")
  endif()
endforeach()
message(STATUS "strlcpy and strlcat exported beside the C library's declarations")
