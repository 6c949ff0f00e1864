# SPDX-License-Identifier: AGPL-3.0-or-later
# pq_uno_headers(<target> TYPES types...)
# Generates the C++ headers of the named UNO types (and the types they use) from
# the installed LibreOffice type libraries, at build time, into the build tree,
# and makes <target> compile and link as a UNO client.
# PQ_LO_PROGRAM, the LibreOffice program folder, is set in the top CMakeLists.txt
# (the code reads it from Product.h).
set(PQ_LO_SDK /usr/lib/libreoffice/sdk CACHE PATH "LibreOffice SDK folder")

function(pq_uno_headers target)
  cmake_parse_arguments(PQ "" "" "TYPES" ${ARGN})
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/uno_include)
  set(_stamp ${_out}/.stamp)
  list(JOIN PQ_TYPES ";" _typelist)
  set(_rdbs ${PQ_LO_PROGRAM}/types.rdb ${PQ_LO_PROGRAM}/types/offapi.rdb)
  add_custom_command(
    OUTPUT ${_stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_out}
    COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${PQ_LO_PROGRAM}
            ${PQ_LO_SDK}/bin/cppumaker.bin -Gc -O${_out} "-T${_typelist}" ${_rdbs}
    COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
    DEPENDS ${_rdbs}
    COMMENT "Generating UNO headers for ${target}"
    VERBATIM)
  add_custom_target(${target}_uno_headers DEPENDS ${_stamp})
  add_dependencies(${target} ${target}_uno_headers)
  target_include_directories(${target} SYSTEM PRIVATE ${_out} /usr/include/libreoffice)
  target_compile_definitions(${target} PRIVATE LINUX UNX CPPU_ENV=gcc3)
  foreach(_lib uno_cppu uno_cppuhelpergcc3 uno_sal uno_salhelpergcc3)
    target_link_libraries(${target} PUBLIC ${PQ_LO_SDK}/lib/lib${_lib}.so)
  endforeach()
  target_link_options(${target} PUBLIC "LINKER:-rpath,${PQ_LO_PROGRAM}")
endfunction()
