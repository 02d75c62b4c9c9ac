# What every folder library compiles against: the project root for includes ("db/Query.h"),
# Qt, the Firebird client and libxlsxwriter.
add_library(pelmora_common INTERFACE)
target_include_directories(pelmora_common INTERFACE ${PROJECT_SOURCE_DIR} ${FIREBIRD_INCLUDE_DIR})
target_compile_definitions(pelmora_common INTERFACE
  PELMORA_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  PELMORA_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  PELMORA_VERSION_PATCH=${PROJECT_VERSION_PATCH}
  PELMORA_VERSION_TWEAK=${PROJECT_VERSION_TWEAK}
  QT_NO_KEYWORDS)
target_link_libraries(pelmora_common INTERFACE
  Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport PkgConfig::XLSXWRITER ${FBCLIENT_LIBRARY})

# pelmora_library(<folder> [USES <folder>...]): the folder becomes the static library
# pelmora_<folder> made of every source and resource file in it (the program's entry point
# app/main.cpp excepted), linked with the libraries of the folders it uses, all of them below it.
# A folder without sources yet is an interface library that passes on what it uses.
function(pelmora_library folder)
  cmake_parse_arguments(PARSE_ARGV 1 _arg "" "" "USES")
  set(_uses pelmora_common)
  foreach(_used IN LISTS _arg_USES)
    list(APPEND _uses pelmora_${_used})
  endforeach()
  file(GLOB _sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/${folder}/*.cpp
    ${PROJECT_SOURCE_DIR}/${folder}/*.h
    ${PROJECT_SOURCE_DIR}/${folder}/*.qrc)
  list(REMOVE_ITEM _sources ${PROJECT_SOURCE_DIR}/app/main.cpp)
  set(_has_cpp FALSE)
  foreach(_s IN LISTS _sources)
    if(_s MATCHES "\\.cpp$")
      set(_has_cpp TRUE)
    endif()
  endforeach()
  if(_has_cpp)
    add_library(pelmora_${folder} STATIC ${_sources})
    target_link_libraries(pelmora_${folder} PUBLIC ${_uses})
    # A header added to the folder must reach moc in a build folder that already exists. moc's
    # step is re-run when one of the project's list files changes, so the folder's source list is
    # kept in a list file of its own, rewritten only when the list changes.
    set(_list_file ${CMAKE_BINARY_DIR}/autogen_inputs/${folder}.cmake)
    list(JOIN _sources "\n# " _listed)
    file(CONFIGURE OUTPUT ${_list_file} CONTENT "# ${_listed}\n")
    include(${_list_file})
  else()
    add_library(pelmora_${folder} INTERFACE)
    target_link_libraries(pelmora_${folder} INTERFACE ${_uses})
  endif()
endfunction()
