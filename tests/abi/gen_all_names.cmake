# Writes a C99 program that includes the public header, takes the address of
# every exported name and reads each one at run time, so no optimiser can
# drop a reference and the program needs the library for every name.
file(STRINGS ${LIST} names)
list(LENGTH names count)
set(c "/* generated */\n#include <zelt_shared.h>\n#include <stdio.h>\n#include <string.h>\n\n")
string(APPEND c "/* Not static: an external table is always emitted. */\n")
string(APPEND c "extern const volatile void *const zelt_abi_names[];\n")
string(APPEND c "const volatile void *const zelt_abi_names[] = {\n")
foreach(n IN LISTS names)
  string(APPEND c "\t(const volatile void *)&${n},\n")
endforeach()
string(APPEND c "\t0\n};\n\nint main(void)\n{\n")
string(APPEND c "\tsize_t n, seen = 0;\n\tchar buf[8];\n")
string(APPEND c "\tfor (n = 0; n < ${count}; n++) {\n")
string(APPEND c "\t\tconst volatile void *const volatile *slot = &zelt_abi_names[n];\n")
string(APPEND c "\t\tif (*slot)\n\t\t\tseen++;\n\t}\n")
# The library's formatter is not printf: "%f" takes no argument. A printf
# format attribute on its declaration would reject this line under -Werror.
string(APPEND c "\tif (fmtStatic(buf, sizeof buf, \"%f%s\", \"x\") != 2 || strcmp(buf, \"fx\") != 0) {\n")
string(APPEND c "\t\tfprintf(stderr, \"formatter: got '%s'\\n\", buf);\n\t\treturn 1;\n\t}\n")
string(APPEND c "\tprintf(\"%lu of ${count} exported names resolved\\n\", (unsigned long)seen);\n")
string(APPEND c "\treturn seen == ${count} ? 0 : 1;\n}\n")
file(WRITE ${OUT}.tmp "${c}")
file(RENAME ${OUT}.tmp ${OUT})
