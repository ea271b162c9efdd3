# qd_translate_desktop_entry(SOURCE OUT): the desktop entry SOURCE (a
# .desktop, Action or .nemo_action file, relative to the current source
# folder, in English) with its Name, GenericName, Comment and Tooltip in
# every language of po/LINGUAS (Name[de]=...), made by msgfmt at build
# time into the same place under the binary folder; OUT names that file.
# Its texts are extracted into the template like the sources' (list
# SOURCE in po/POTFILES.in), so the catalog test covers them too.
include_guard(GLOBAL)
find_program(QD_MSGFMT msgfmt REQUIRED)
file(GLOB QD_CATALOG_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/po/*.po)

function(qd_translate_desktop_entry source out)
  set(input ${CMAKE_CURRENT_SOURCE_DIR}/${source})
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${source})
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${QD_MSGFMT} --desktop --keyword=Name --keyword=GenericName
            --keyword=Comment --keyword=Tooltip --template=${input}
            -d ${CMAKE_SOURCE_DIR}/po --output-file=${output}
    DEPENDS ${input} ${QD_CATALOG_SOURCES} ${CMAKE_SOURCE_DIR}/po/LINGUAS
    COMMENT "Translating ${source}"
    VERBATIM)
  set(${out} ${output} PARENT_SCOPE)
endfunction()
