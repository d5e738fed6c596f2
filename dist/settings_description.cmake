# Install-time part of dist/CMakeLists.txt: copies VANTLE_XML_SOURCE into VANTLE_XML_DIR
# (relative: under the prefix; inside DESTDIR when set), or warns when that folder cannot
# be written, so that an installation without root still completes.
set(dir "${VANTLE_XML_DIR}")
if(NOT IS_ABSOLUTE "${dir}")
  set(dir "${CMAKE_INSTALL_PREFIX}/${dir}")
endif()
set(dest "$ENV{DESTDIR}${dir}/vantle.xml")
execute_process(COMMAND "${CMAKE_COMMAND}" -E make_directory "$ENV{DESTDIR}${dir}"
  RESULT_VARIABLE made OUTPUT_QUIET ERROR_QUIET)
set(copied 1)
if(made EQUAL 0)
  file(COPY_FILE "${VANTLE_XML_SOURCE}" "${dest}" RESULT copied)
endif()
if(copied EQUAL 0)
  message(STATUS "Installing: ${dest}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${dest}")
else()
  message(WARNING "Cannot write ${dest}: the daemon's settings program will show Vantle "
    "without its description. Install as root, or configure with "
    "-DVANTLE_XSCREENSAVER_CONFIG_DIR=<a folder you can write>.")
endif()
