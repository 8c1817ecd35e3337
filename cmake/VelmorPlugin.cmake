# One way to build every plug-in library.
#
# velmor_add_plugin(<name> VERSION a.b.c.d SOURCES ... [GLYPHS <ResName>=<file> ...]
#                   [LIBRARIES ...] [OUTPUT_DIR <dir>])
#
# A MODULE library without prefix, <name>.so in bin/PlugIn (or OUTPUT_DIR; in bin/ or bin/PlugIn it is part of the
# velmor_program target), with hidden visibility so that only the two exported tables (VelmorResources,
# VelmorEntries) are visible. The four version numbers go into an ELF note that the version text reads without
# loading the library; glyph files are embedded as the library's bitmap resources.
# Every plug-in links the plug-in SDK (plugins/sdk): entry dispatch, host services, progress, own file.

function(velmor_add_plugin name)
  cmake_parse_arguments(P "" "VERSION;OUTPUT_DIR" "SOURCES;GLYPHS;LIBRARIES" ${ARGN})
  if(NOT P_VERSION)
    set(P_VERSION ${PROJECT_VERSION})
  endif()
  if(NOT P_OUTPUT_DIR)
    set(P_OUTPUT_DIR ${VELMOR_PLUGIN_DIR})
  endif()

  string(REPLACE "." ";" parts "${P_VERSION}")
  list(LENGTH parts nparts)
  if(NOT nparts EQUAL 4)
    message(FATAL_ERROR "velmor_add_plugin(${name}): VERSION must have four numbers, got '${P_VERSION}'")
  endif()
  string(REPLACE ";" ", " VLM_VERSION_LIST "${parts}")

  set(VLM_BITMAP_ARRAYS "")
  set(VLM_BITMAP_ENTRIES "")
  set(index 0)
  foreach(glyph IN LISTS P_GLYPHS)
    string(REGEX MATCH "^([^=]+)=(.+)$" ok "${glyph}")
    if(NOT ok)
      message(FATAL_ERROR "velmor_add_plugin(${name}): GLYPHS entries are NAME=file, got '${glyph}'")
    endif()
    set(res_name "${CMAKE_MATCH_1}")
    get_filename_component(res_file "${CMAKE_MATCH_2}" ABSOLUTE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${res_file}")
    file(READ "${res_file}" hex HEX)
    file(SIZE "${res_file}" res_size)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND VLM_BITMAP_ARRAYS "static const unsigned char vlmBitmap${index}[] = {${bytes}};\n")
    string(APPEND VLM_BITMAP_ENTRIES "    {\"${res_name}\", vlmBitmap${index}, ${res_size}u},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  set(VLM_BITMAP_COUNT ${index})
  if(index EQUAL 0)
    set(VLM_BITMAP_ENTRIES "    {nullptr, nullptr, 0u},\n")
  endif()

  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${name}_resources.cpp)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/PluginResources.cpp.in ${generated} @ONLY)

  add_library(${name} MODULE ${P_SOURCES} ${generated})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${P_OUTPUT_DIR}
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined
    -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/plugin.map)
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/plugin.map)
  target_link_libraries(${name} PRIVATE velmor_plugin_sdk velmor_common ${P_LIBRARIES})
  # A library in the program folder is part of the program; test fixtures lie elsewhere.
  if(P_OUTPUT_DIR STREQUAL VELMOR_PLUGIN_DIR OR P_OUTPUT_DIR STREQUAL VELMOR_BIN_DIR)
    add_dependencies(velmor_program ${name})
    # ... and of the delivery manifest.
    file(RELATIVE_PATH delivered ${VELMOR_BIN_DIR} ${P_OUTPUT_DIR}/${name}.so)
    set_property(GLOBAL APPEND PROPERTY VELMOR_DELIVERED_FILES ${delivered})
    set_property(GLOBAL APPEND PROPERTY VELMOR_DELIVERED_TARGETS ${name})
  endif()
endfunction()
