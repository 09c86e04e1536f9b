# The loose search's folding table, made from the Unicode Character
# Database (Debian: unicode-data) by tools/fold_table.py, with what each
# CP932 code folds to (decoded as tools/cp932_table.py decodes); the same
# table for every build.
set(VELMORA_UNICODE_DIR /usr/share/unicode CACHE PATH "The Unicode Character Database, with Unihan_Variants.txt.bz2")
foreach(file UnicodeData.txt CaseFolding.txt PropList.txt Unihan_Variants.txt.bz2)
  if(NOT EXISTS "${VELMORA_UNICODE_DIR}/${file}")
    message(FATAL_ERROR "No ${VELMORA_UNICODE_DIR}/${file}: install Debian's unicode-data, or name the directory with -DVELMORA_UNICODE_DIR=...")
  endif()
endforeach()
set(VELMORA_FOLD_SOURCE "${CMAKE_BINARY_DIR}/generated/fold_table.cpp")
add_custom_command(OUTPUT "${VELMORA_FOLD_SOURCE}"
  COMMAND Python3::Interpreter "${CMAKE_SOURCE_DIR}/tools/fold_table.py" "${VELMORA_UNICODE_DIR}"
          "${CMAKE_SOURCE_DIR}/tools/fold_additions.txt" "${VELMORA_FOLD_SOURCE}"
  DEPENDS "${CMAKE_SOURCE_DIR}/tools/fold_table.py" "${CMAKE_SOURCE_DIR}/tools/cp932_table.py"
          "${CMAKE_SOURCE_DIR}/tools/fold_additions.txt"
          "${VELMORA_UNICODE_DIR}/UnicodeData.txt" "${VELMORA_UNICODE_DIR}/CaseFolding.txt"
          "${VELMORA_UNICODE_DIR}/PropList.txt" "${VELMORA_UNICODE_DIR}/Unihan_Variants.txt.bz2"
  COMMENT "Generating the folding table"
  VERBATIM)
