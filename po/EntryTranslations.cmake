# cmake -DENTRY=FILE -DOUTPUT=FILE -P EntryTranslations.cmake
# The Name[LL] and Comment[LL] lines of a translated desktop entry as C++
# initialisers, {"LL", "name", "comment"}, one a line: for code that
# writes the same texts into a format of its own (Thunar's actions).
file(STRINGS ${ENTRY} lines ENCODING UTF-8)
set(languages)
foreach(line IN LISTS lines)
  if(line MATCHES "^(Name|Comment)\\[([A-Za-z_@]+)\\]=(.*)$")
    set(text "${CMAKE_MATCH_3}")
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    set(${CMAKE_MATCH_1}_${CMAKE_MATCH_2} "${text}")
    list(APPEND languages ${CMAKE_MATCH_2})
  endif()
endforeach()
list(REMOVE_DUPLICATES languages)
get_filename_component(entry_name ${ENTRY} NAME)
set(code "// Made from ${entry_name} by po/EntryTranslations.cmake.\n")
foreach(language IN LISTS languages)
  string(APPEND code "{\"${language}\", \"${Name_${language}}\", "
                     "\"${Comment_${language}}\"},\n")
endforeach()
file(WRITE ${OUTPUT}.new "${code}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
