# The layers of src/, one static library each, every one linking the one
# below it (src/README.md gives the rule).  Each layer compiles against an
# include folder of its own that holds only itself and the layers below, so
# an include that goes up fails to build: "search/search.h" from text/ finds
# no such file.
set(VELMORA_LAYERS platform text archive reading catalogue search output session app)

if(WIN32)
  set(platform_sources platform_win32.cpp download_win32.cpp)
  set(archive_sources whole_inflate_none.cpp)
else()
  set(platform_sources platform_posix.cpp download_posix.cpp line_editor_libedit.cpp)
  set(archive_sources whole_inflate_libdeflate.cpp)
endif()
list(APPEND archive_sources ziputil.cpp unpack.cpp limits.cpp)
set(text_sources cp932.cpp utf8_input.cpp utf8_output.cpp fold.cpp romaji.cpp "${VELMORA_CP932_SOURCE}" "${VELMORA_FOLD_SOURCE}")
set(reading_sources markup.cpp jisx0213.cpp card_page.cpp xhtml.cpp aozora_text.cpp layout.cpp "${VELMORA_JISX0213_SOURCE}")
set(catalogue_sources cards.cpp records.cpp columns.cpp edition.cpp catalogue_file.cpp catalogue_source.cpp extended.cpp)
set(search_sources search.cpp loose_index.cpp near_miss.cpp)
set(output_sources output.cpp cconsole.cpp text_reports.cpp formats.cpp)
set(session_sources keywords.cpp dialogue.cpp pager.cpp history.cpp completion.cpp)
set(app_sources options.cpp config.cpp usage.cpp update.cpp read.cpp "${VELMORA_USAGE_SOURCE}")

set(below "")
foreach(layer IN LISTS VELMORA_LAYERS)
  set(view "${CMAKE_BINARY_DIR}/layers/${layer}")
  file(REMOVE_RECURSE "${view}")
  file(MAKE_DIRECTORY "${view}")
  foreach(seen IN LISTS below layer)
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/src/${seen}" "${view}/${seen}" SYMBOLIC)
  endforeach()
  set(sources "")
  foreach(source IN LISTS ${layer}_sources)
    if(IS_ABSOLUTE "${source}")
      list(APPEND sources "${source}")
    else()
      list(APPEND sources "${CMAKE_SOURCE_DIR}/src/${layer}/${source}")
    endif()
  endforeach()
  add_library(velmora_${layer} STATIC ${sources})
  target_include_directories(velmora_${layer} PUBLIC "${view}")
  if(below)
    list(GET below -1 under)
    target_link_libraries(velmora_${layer} PUBLIC velmora_${under})
  endif()
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(velmora_${layer} PRIVATE -Wall -Wextra)
  endif()
  list(APPEND below ${layer})
endforeach()

# What the layers take from outside.
target_link_libraries(velmora_archive PUBLIC ZLIB::ZLIB)
if(WIN32)
  target_link_libraries(velmora_platform PUBLIC shell32 winhttp)  # CommandLineToArgvW, downloads
else()
  target_include_directories(velmora_platform PRIVATE "${CURL_INCLUDE_DIR}" "${LIBEDIT_INCLUDE_DIR}")
  target_link_libraries(velmora_platform PUBLIC ${CMAKE_DL_LIBS} "${LIBEDIT_LIBRARY}" "${LIBEDIT_TINFO_LIBRARY}"
                                                "${LIBEDIT_BSD_LIBRARY}")
  target_include_directories(velmora_archive PRIVATE "${LIBDEFLATE_INCLUDE_DIR}")
  target_link_libraries(velmora_archive PUBLIC "${LIBDEFLATE_LIBRARY}")
endif()
set_source_files_properties(src/app/usage.cpp src/platform/download_posix.cpp src/platform/download_win32.cpp
  PROPERTIES COMPILE_DEFINITIONS "VELMORA_VERSION=\"${PROJECT_VERSION}\";VELMORA_VERSION_W=L\"${PROJECT_VERSION}\"")
set_source_files_properties(src/app/update.cpp PROPERTIES COMPILE_DEFINITIONS
  "VELMORA_CATALOGUE_URL=\"${VELMORA_CATALOGUE_URL}\";VELMORA_EXTENDED_URL=\"${VELMORA_EXTENDED_URL}\"")

# All of them, for main, the tests, the benchmarks and the tools.
add_library(velmora_core INTERFACE)
target_link_libraries(velmora_core INTERFACE velmora_app)
target_include_directories(velmora_core INTERFACE src)

# The ZIP writer, for the build's archive tool, the tests and the fuzzers:
# outside the layers, so that the program carries no deflate.
add_library(velmora_zip_writer STATIC src/archive/zip_writer.cpp)
target_link_libraries(velmora_zip_writer PUBLIC velmora_core)
