# Read by cpack for each generator it runs (CPACK_PROJECT_CONFIG_FILE): a Debian package is
# built only where its dependencies can be worked out.
if(CPACK_GENERATOR STREQUAL "DEB")
  foreach(tool dpkg-shlibdeps file)
    find_program(_velomind_${tool} ${tool})
    if(NOT _velomind_${tool})
      message(FATAL_ERROR "cpack: ${tool} is missing, so the package would declare no "
        "dependencies; install it with scripts/setup.sh --package")
    endif()
  endforeach()
endif()
