# Writes a C99 program that includes the public header and takes the address
# of every exported name.
file(STRINGS ${LIST} names)
set(c "/* generated */\n#include <zelt_shared.h>\n#include <stdio.h>\n\n")
string(APPEND c "static const volatile void *const names[] = {\n")
foreach(n IN LISTS names)
  string(APPEND c "\t(const volatile void *)&${n},\n")
endforeach()
string(APPEND c "\t0\n};\n\nint main(void)\n{\n\tsize_t n = sizeof names / sizeof names[0] - 1;\n")
string(APPEND c "\tprintf(\"%zu exported names resolved\\n\", n);\n\treturn 0;\n}\n")
file(WRITE ${OUT}.tmp "${c}")
file(RENAME ${OUT}.tmp ${OUT})
