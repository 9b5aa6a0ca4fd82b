# strlcpy/strlcat beside the C library's, libbsd's and a program's own:
# headers compile, links do not clash, the library's code stays its own.
set(STRL_INC -I${PROJECT_SOURCE_DIR}/include -I${PROJECT_SOURCE_DIR}/src
  -I$<TARGET_PROPERTY:zelt_nvram,INTERFACE_INCLUDE_DIRECTORIES>)
set(STRL_FAKE -isystem ${CMAKE_CURRENT_SOURCE_DIR}/fake_glibc238)
set(STRL_OUT ${CMAKE_CURRENT_BINARY_DIR}/strl_decl.o)
set(STRL_C ${CMAKE_C_COMPILER} -Wall -Wextra -Werror -c -o ${STRL_OUT} ${STRL_INC})
set(STRL_CXX ${CMAKE_CXX_COMPILER} -std=c++20 -Wall -Wextra -Werror -c -o ${STRL_OUT} ${STRL_INC})
set(STRL_DECL_C ${CMAKE_CURRENT_SOURCE_DIR}/strl_decl.c)
set(STRL_DECL_CXX ${CMAKE_CURRENT_SOURCE_DIR}/strl_decl.cpp)

# The header's declarations, with and without a C library that declares them.
add_test(NAME abi.strl.header_c99 COMMAND ${STRL_C} -std=c99 -pedantic ${STRL_DECL_C})
add_test(NAME abi.strl.header_c_libc_declares
  COMMAND ${STRL_C} -std=gnu11 -D_DEFAULT_SOURCE ${STRL_FAKE} ${STRL_DECL_C})
add_test(NAME abi.strl.header_cxx COMMAND ${STRL_CXX} ${STRL_DECL_CXX})
add_test(NAME abi.strl.header_cxx_libc_declares COMMAND ${STRL_CXX} ${STRL_FAKE} ${STRL_DECL_CXX})
# The library's own definitions build beside such declarations.
set(STRL_SRC_FLAGS -std=c++20 -Wall -Wextra -Werror -fvisibility=hidden -DZELT_INTERNAL=1
  ${STRL_FAKE} ${STRL_INC})
string(REPLACE ";" "|" STRL_SRC_FLAGS "${STRL_SRC_FLAGS}")
add_test(NAME abi.strl.sources_libc_declares
  COMMAND ${CMAKE_COMMAND} -DCXX=${CMAKE_CXX_COMPILER} -DREADELF=${CMAKE_READELF}
          -DSRC=${PROJECT_SOURCE_DIR}/src/core/strlcpy_c.cpp -DOBJ=${CMAKE_CURRENT_BINARY_DIR}/strlcpy_c.o
          "-DFLAGS=${STRL_SRC_FLAGS}" -P ${CMAKE_CURRENT_SOURCE_DIR}/check_strl_object.cmake)
find_program(MUSL_GCC musl-gcc)
find_file(STRL_CJSON_H cjson/cJSON.h)
if(NOT CMAKE_CROSSCOMPILING AND NOT (MUSL_GCC AND STRL_CJSON_H))
  # Registered all the same, so a machine without musl-tools fails the tier.
  add_test(NAME abi.strl.header_musl
    COMMAND ${CMAKE_COMMAND} -E echo "musl-gcc (musl-tools) or cjson/cJSON.h not found at configure time")
  set_tests_properties(abi.strl.header_musl PROPERTIES LABELS abi
    FAIL_REGULAR_EXPRESSION "not found")
elseif(NOT CMAKE_CROSSCOMPILING)
  # musl declares them in <string.h> (with _DEFAULT_SOURCE or by default).
  # Only cJSON's header joins musl's own; the host's others must not.
  file(COPY ${STRL_CJSON_H} DESTINATION ${CMAKE_CURRENT_BINARY_DIR}/musl_inc/cjson)
  add_test(NAME abi.strl.header_musl
    COMMAND ${MUSL_GCC} -std=gnu11 -D_DEFAULT_SOURCE -Wall -Wextra -Werror -c -o ${STRL_OUT}
            -I${PROJECT_SOURCE_DIR}/include -I$<TARGET_PROPERTY:zelt_nvram,INTERFACE_INCLUDE_DIRECTORIES>
            -I${CMAKE_CURRENT_BINARY_DIR}/musl_inc ${STRL_DECL_C})
  set_tests_properties(abi.strl.header_musl PROPERTIES LABELS abi)
endif()
set_tests_properties(abi.strl.header_c99 abi.strl.header_c_libc_declares abi.strl.header_cxx
  abi.strl.header_cxx_libc_declares abi.strl.sources_libc_declares PROPERTIES LABELS abi)

# A program with its own strlcpy/strlcat links the library.
add_executable(abi_strl_interpose strl_interpose.c)
target_link_libraries(abi_strl_interpose PRIVATE zelt_shared ${CMAKE_DL_LIBS})
target_compile_definitions(abi_strl_interpose PRIVATE
  ZELT_LIB_SONAME="$<TARGET_SONAME_FILE_NAME:zelt_shared>")
add_test(NAME abi.strl.interpose COMMAND abi_strl_interpose)
set_tests_properties(abi.strl.interpose PROPERTIES LABELS abi)

# The library and libbsd in one program, in both link orders.
find_library(STRL_LIBBSD NAMES bsd libbsd.so.0)
if(STRL_LIBBSD AND NOT CMAKE_CROSSCOMPILING)
  foreach(order zelt_first bsd_first)
    add_executable(abi_strl_${order} strl_both.c)
    if(order STREQUAL zelt_first)
      target_link_libraries(abi_strl_${order} PRIVATE zelt_shared ${STRL_LIBBSD})
    else()
      target_link_libraries(abi_strl_${order} PRIVATE ${STRL_LIBBSD} zelt_shared)
    endif()
    add_test(NAME abi.strl.libbsd_${order} COMMAND abi_strl_${order})
    set_tests_properties(abi.strl.libbsd_${order} PROPERTIES LABELS abi)
  endforeach()
endif()
