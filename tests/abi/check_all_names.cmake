# The all-names program really needs the library (its dynamic section names
# it) and, with every binding done at start (LD_BIND_NOW), resolves every name.
# EXE, READELF, LIST (the export list); EMU: a cross build's emulator, if any.
file(STRINGS ${LIST} names)
list(LENGTH names COUNT)
execute_process(COMMAND ${READELF} -d ${EXE} OUTPUT_VARIABLE dyn RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${EXE}")
endif()
if(NOT dyn MATCHES "NEEDED[^\n]*\\[libzelt_shared\\.so")
  message(FATAL_ERROR "${EXE} does not need libzelt_shared:\n${dyn}")
endif()
set(ENV{LD_BIND_NOW} 1)
separate_arguments(emu UNIX_COMMAND "${EMU}")
execute_process(COMMAND ${emu} ${EXE} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^${COUNT} of ${COUNT} exported names resolved")
  message(FATAL_ERROR "${EXE} (exit ${rc}):\n${out}${err}")
endif()
message(STATUS "${out}")
