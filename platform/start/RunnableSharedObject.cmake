# qd_make_runnable(<target> [MAIN_SYMBOL <name>] [EXPORTS <symbol>...])
#
# Makes a SHARED library target one file with two uses: the host can
# dlopen it, and it runs as a program when executed. The object gets a
# PT_INTERP naming the system's dynamic loader and an entry point that
# hands over to the C library's start-up, so static initialisation,
# argc/argv, exit and atexit work as in any program. With EXPORTS, a
# version script keeps the dynamic symbol table to those symbols alone
# (the main function stays local); without, the target keeps whatever
# export control it has of its own. MAIN_SYMBOL defaults to main.

include_guard(GLOBAL)
include(CheckCSourceCompiles)

# The stubs sit beside this file; a function called from another folder
# still finds them through a global property.
set_property(GLOBAL PROPERTY QD_START_DIR ${CMAKE_CURRENT_LIST_DIR})

# The loader path is the one the compiler writes into its own programs,
# so it is right for this machine and this architecture.
function(qd_find_program_interpreter out)
  if(DEFINED CACHE{QD_PROGRAM_INTERPRETER})
    set(${out} ${QD_PROGRAM_INTERPRETER} PARENT_SCOPE)
    return()
  endif()
  if(CMAKE_READELF)
    set(readelf ${CMAKE_READELF})
  else()
    find_program(QD_READELF NAMES readelf REQUIRED)
    set(readelf ${QD_READELF})
  endif()
  set(dir ${CMAKE_BINARY_DIR}/CMakeFiles/qd_interp_probe)
  file(WRITE ${dir}/probe.c "int main(void) { return 0; }\n")
  execute_process(COMMAND ${CMAKE_C_COMPILER} -o probe probe.c
                  WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Cannot link a probe program to find the "
                        "dynamic loader: ${err}")
  endif()
  execute_process(COMMAND ${readelf} -l ${dir}/probe
                  OUTPUT_VARIABLE phdrs RESULT_VARIABLE rc)
  string(REGEX MATCH "program interpreter: ([^]\n]+)\\]" found "${phdrs}")
  if(NOT rc EQUAL 0 OR NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "The compiler's programs carry no PT_INTERP; "
                        "a runnable shared object needs one")
  endif()
  set(QD_PROGRAM_INTERPRETER ${CMAKE_MATCH_1} CACHE INTERNAL
      "Dynamic loader named in runnable shared objects")
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

# Before 2.34 the C library left the main program's initialisers to the
# program's own start file; this entry relies on it running them.
function(qd_check_start_support)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$"
     AND CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(QD_START_ARCH x86_64 PARENT_SCOPE)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$"
         AND CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(QD_START_ARCH aarch64 PARENT_SCOPE)
  else()
    message(FATAL_ERROR "Runnable shared objects have start stubs for "
                        "x86-64 and AArch64 only, not for "
                        "${CMAKE_SYSTEM_PROCESSOR}")
  endif()
  check_c_source_compiles("
    #include <features.h>
    #if !defined(__GLIBC__) || !__GLIBC_PREREQ(2, 34)
    #error too old
    #endif
    int main(void) { return 0; }" QD_GLIBC_RUNS_MAIN_INIT)
  if(NOT QD_GLIBC_RUNS_MAIN_INIT)
    message(FATAL_ERROR "Runnable shared objects need glibc 2.34 or later")
  endif()
endfunction()

function(qd_make_runnable target)
  cmake_parse_arguments(R "" "MAIN_SYMBOL" "EXPORTS" ${ARGN})
  get_property(QD_START_DIR GLOBAL PROPERTY QD_START_DIR)
  if(NOT R_MAIN_SYMBOL)
    set(R_MAIN_SYMBOL main)
  endif()
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "SHARED_LIBRARY")
    message(FATAL_ERROR "qd_make_runnable(${target}): not a SHARED library")
  endif()
  qd_check_start_support()
  qd_find_program_interpreter(QD_INTERP)

  set(QD_MAIN ${R_MAIN_SYMBOL})
  set(gen ${CMAKE_CURRENT_BINARY_DIR}/${target}_runnable)
  configure_file(${QD_START_DIR}/start_${QD_START_ARCH}.S.in
                 ${gen}/start.S @ONLY)
  target_sources(${target} PRIVATE ${gen}/start.S)
  target_link_options(${target} PRIVATE "LINKER:-e,qd_start")

  if(R_EXPORTS)
    list(JOIN R_EXPORTS ";\n    " QD_EXPORT_LINES)
    file(WRITE ${gen}/exports.map.tmp
         "{\n  global:\n    ${QD_EXPORT_LINES};\n  local:\n    *;\n};\n")
    # Rewritten only on change, so a configure run relinks nothing.
    configure_file(${gen}/exports.map.tmp ${gen}/exports.map COPYONLY)
    target_link_options(${target} PRIVATE
                        "LINKER:--version-script=${gen}/exports.map")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
                 ${gen}/exports.map)
  endif()
endfunction()
