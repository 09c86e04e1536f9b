# Where the catalogue archive to embed comes from.  It is the library's
# published file and is never committed: the build takes it from where it
# lies, or downloads the current edition.

set(VELMORA_CATALOGUE "" CACHE FILEPATH
    "ZIP archive of the catalogue to embed (default: data/, then ../shared/catalogue/, then a download)")
set(VELMORA_CATALOGUE_URL "https://www.aozora.gr.jp/index_pages/list_person_all.zip")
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
    message(STATUS "Downloading the catalogue from ${VELMORA_CATALOGUE_URL}")
    file(DOWNLOAD "${VELMORA_CATALOGUE_URL}" "${local}.part"
         TIMEOUT 30 INACTIVITY_TIMEOUT 10 STATUS status)
    list(GET status 0 code)
    if(code EQUAL 0)
      file(RENAME "${local}.part" "${local}")
      set(found "${local}")
    else()
      file(REMOVE "${local}.part")
      message(FATAL_ERROR
        "No catalogue archive to embed, and the download failed (${status}).\n"
        "Put list_person_all.zip (from ${VELMORA_CATALOGUE_URL}) at ${local}, "
        "or name it with -DVELMORA_CATALOGUE=/path/to/list_person_all.zip.")
    endif()
  endif()
  get_filename_component(found "${found}" ABSOLUTE)
  if(NOT EXISTS "${found}")
    message(FATAL_ERROR "The catalogue archive ${found} does not exist.")
  endif()
  message(STATUS "Catalogue archive: ${found}")
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()
