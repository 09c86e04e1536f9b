# Where the catalogue archive to embed comes from.  It is the library's
# published file and is never committed: the build takes it from where it
# lies, or downloads the current edition.

set(VELMORA_CATALOGUE "" CACHE FILEPATH
    "ZIP archive of the catalogue to embed (default: data/, then ../shared/catalogue/, then a download)")
set(VELMORA_CATALOGUE_URL "https://www.aozora.gr.jp/index_pages/list_person_all.zip" CACHE STRING
    "Where the catalogue archive is downloaded from when there is none at hand")
set(VELMORA_EXTENDED_URL "https://www.aozora.gr.jp/index_pages/list_person_all_extended_utf8.zip" CACHE STRING
    "Where --update downloads the extended list from")
set(VELMORA_EXTENDED "" CACHE FILEPATH
    "ZIP archive of the extended list to embed (default: ../shared/catalogue/list_person_all_extended_utf8.zip when it exists; \"none\" for none)")
option(VELMORA_EXTENDED_DOWNLOAD "Without an extended list at hand, download the library's to embed" OFF)
# The edition the tests' figures come from.
set(VELMORA_GENUINE_CATALOGUE "${CMAKE_SOURCE_DIR}/../shared/catalogue/list_person_all.zip")

function(velmora_find_catalogue out_var)
  set(local "${CMAKE_SOURCE_DIR}/data/list_person_all.zip")
  if(VELMORA_CATALOGUE)
    set(found "${VELMORA_CATALOGUE}")
  elseif(EXISTS "${local}")
    set(found "${local}")
  elseif(EXISTS "${VELMORA_GENUINE_CATALOGUE}")
    set(found "${VELMORA_GENUINE_CATALOGUE}")
  else()
    velmora_download_catalogue("${local}")
    set(found "${local}")
  endif()
  get_filename_component(found "${found}" ABSOLUTE)
  if(NOT EXISTS "${found}")
    message(FATAL_ERROR "The catalogue archive ${found} does not exist.")
  endif()
  message(STATUS "Catalogue archive: ${found}")
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

# Downloads the catalogue to <file>, through <file>.part so that nothing
# but a whole ZIP archive ever stands under the name; anything else stops
# configuration and leaves no file behind.
function(velmora_download_catalogue file)
  set(url "${VELMORA_CATALOGUE_URL}")
  message(STATUS "Downloading the catalogue from ${url}")
  file(DOWNLOAD "${url}" "${file}.part" TIMEOUT 30 INACTIVITY_TIMEOUT 10 STATUS status LOG log)
  list(GET status 0 code)
  if(code EQUAL 0)
    velmora_zip_problem("${file}.part" problem)
  else()
    list(GET status 1 problem)
    # The server's own status line says more than curl's code.
    string(REGEX MATCHALL "HTTP/[0-9.]+ [0-9][0-9][0-9][^\r\n]*" replies "${log}")
    if(replies)
      list(GET replies -1 reply)
      string(STRIP "${reply}" reply)
      string(APPEND problem " (${reply})")
    endif()
    set(problem "the download failed: ${problem}")
  endif()
  if(problem)
    file(REMOVE "${file}.part")
    message(FATAL_ERROR
      "No catalogue archive to embed: from ${url}, ${problem}.\n"
      "Put list_person_all.zip at ${file}, or name it with -DVELMORA_CATALOGUE=/path/to/list_person_all.zip.")
  endif()
  file(RENAME "${file}.part" "${file}")
endfunction()

# Why <file> is not a whole ZIP archive (empty when it is): it must start
# with a local file header and end with the end-of-central-directory
# record (after a comment of at most 65,535 bytes), which a file cut short
# has lost.
function(velmora_zip_problem file out_var)
  file(SIZE "${file}" size)
  file(READ "${file}" head LIMIT 4 HEX)
  set(tail_size 65557)
  if(size LESS tail_size)
    set(tail_size ${size})
  endif()
  math(EXPR tail_start "${size} - ${tail_size}")
  file(READ "${file}" tail OFFSET ${tail_start} HEX)
  string(FIND "${tail}" "504b0506" eocd REVERSE)
  # A match at an odd hex digit is no byte boundary; the record is 22 bytes.
  math(EXPR eocd_odd "${eocd} % 2")
  math(EXPR after_eocd "${tail_size} - ${eocd} / 2")
  if(NOT head STREQUAL "504b0304")
    set(problem "what came (${size} bytes) is not a ZIP archive")
  elseif(eocd LESS 0 OR eocd_odd OR after_eocd LESS 22)
    set(problem "the ZIP archive that came (${size} bytes) is cut short")
  else()
    set(problem "")
  endif()
  set(${out_var} "${problem}" PARENT_SCOPE)
endfunction()

# The extended list to embed, or "" to build without one: the file named,
# the one beside the catalogue, or (when asked) a download.  Without one
# the program runs without readings unless given one (--extended, --update).
function(velmora_find_extended out_var)
  set(beside "${CMAKE_SOURCE_DIR}/../shared/catalogue/list_person_all_extended_utf8.zip")
  set(local "${CMAKE_SOURCE_DIR}/data/list_person_all_extended_utf8.zip")
  set(found "")
  if(VELMORA_EXTENDED STREQUAL "none")
  elseif(VELMORA_EXTENDED)
    set(found "${VELMORA_EXTENDED}")
  elseif(EXISTS "${local}")
    set(found "${local}")
  elseif(EXISTS "${beside}")
    set(found "${beside}")
  elseif(VELMORA_EXTENDED_DOWNLOAD)
    file(DOWNLOAD "${VELMORA_EXTENDED_URL}" "${local}.part" TIMEOUT 60 INACTIVITY_TIMEOUT 10 STATUS status)
    list(GET status 0 code)
    set(problem "the download failed")
    if(code EQUAL 0)
      velmora_zip_problem("${local}.part" problem)
    endif()
    if(problem)
      file(REMOVE "${local}.part")
      message(STATUS "No extended list to embed (${problem} from ${VELMORA_EXTENDED_URL})")
    else()
      file(RENAME "${local}.part" "${local}")
      set(found "${local}")
    endif()
  endif()
  if(found)
    get_filename_component(found "${found}" ABSOLUTE)
    if(NOT EXISTS "${found}")
      message(FATAL_ERROR "The extended list ${found} does not exist.")
    endif()
    message(STATUS "Extended list: ${found}")
  else()
    message(STATUS "Extended list: none embedded")
  endif()
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()
