# Assembles 68000 sources with Debian's binutils-m68k-linux-gnu into raw binaries linked
# at a given guest address, each with a symbol list from nm ("address type name" lines).
# BZ_M68K_BINUTILS tells whether they are there: only the tests and the interpreter's benchmark
# need them, never the programs.
include_guard(GLOBAL)
find_program(M68K_AS m68k-linux-gnu-as)
find_program(M68K_LD m68k-linux-gnu-ld)
find_program(M68K_OBJCOPY m68k-linux-gnu-objcopy)
find_program(M68K_NM m68k-linux-gnu-nm)
if(M68K_AS AND M68K_LD AND M68K_OBJCOPY AND M68K_NM)
  set(BZ_M68K_BINUTILS ON)
else()
  set(BZ_M68K_BINUTILS OFF)
endif()

# m68k_assemble(<target> <address> <source.s>...): <name>.bin and <name>.sym in the current
# binary folder for every source, built by the custom target <target>.
function(m68k_assemble target address)
  set(outputs "")
  foreach(src ${ARGN})
    get_filename_component(name ${src} NAME_WE)
    set(base ${CMAKE_CURRENT_BINARY_DIR}/${name})
    add_custom_command(
      OUTPUT ${base}.bin ${base}.sym
      COMMAND ${M68K_AS} --register-prefix-optional -m68000 -o ${base}.o ${CMAKE_CURRENT_SOURCE_DIR}/${src}
      COMMAND ${M68K_LD} -Ttext=${address} -e ${address} -o ${base}.elf ${base}.o
      COMMAND ${M68K_OBJCOPY} -O binary -j .text ${base}.elf ${base}.bin
      COMMAND sh -c "${M68K_NM} ${base}.elf > ${base}.sym"
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${src}
      VERBATIM)
    list(APPEND outputs ${base}.bin ${base}.sym)
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
