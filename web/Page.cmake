# The page (included by app/main in the browser build): main.cpp on the web host, written to
# VELOMIND_WEB_SITE as velomind.js, velomind.wasm and velomind.data (the resources, mounted at
# /resources), with web/index.html beside them. The test build adds the browser test's hook.
set(_velomind_web_sources ${PROJECT_SOURCE_DIR}/app/main/main.cpp)
set(_velomind_web_exports _main,_velomind_page_hidden,_velomind_page_shown)
if(VELOMIND_WEB_TEST)
  list(APPEND _velomind_web_sources ${PROJECT_SOURCE_DIR}/tests/web/WebTestHook.cpp)
  string(APPEND _velomind_web_exports
    ,_velomind_test_point,_velomind_test_property,_velomind_test_answer,_velomind_test_stored_bool
    ,_velomind_test_stored_int,_velomind_test_menu_music)
endif()
add_executable(velomind_web ${_velomind_web_sources})
set_target_properties(velomind_web PROPERTIES OUTPUT_NAME velomind SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${VELOMIND_WEB_SITE})
target_link_libraries(velomind_web PRIVATE vm_app_main vm_screens vm_app vm_backend_web
  vm_engine_ads vm_engine_platform)
target_compile_definitions(velomind_web PRIVATE VELOMIND_VERSION="${PROJECT_VERSION}")
file(GLOB_RECURSE _velomind_web_resources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*)
# Relinked (and the page copied again) when a resource or the page changes.
set_property(TARGET velomind_web PROPERTY LINK_DEPENDS ${_velomind_web_resources}
  ${PROJECT_SOURCE_DIR}/web/index.html ${PROJECT_SOURCE_DIR}/web/library-functions.json)
target_link_options(velomind_web PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sENVIRONMENT=web -lidbfs.js
  # SDL's audio resumes the browser's audio context on the first touch, click or key.
  # (From a file: a $ would not pass through the build's shell.)
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/web/library-functions.json
  -sEXPORTED_FUNCTIONS=${_velomind_web_exports}
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,addRunDependency,removeRunDependency
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/resources@/resources"
  "SHELL:--exclude-file ${PROJECT_SOURCE_DIR}/resources/LICENSES.md")
add_custom_command(TARGET velomind_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/index.html ${VELOMIND_WEB_SITE}/index.html
  VERBATIM)
