# Install-time part of dist/CMakeLists.txt: makes HACKDIR/vantle a relative symbolic link
# to BINDIR/vantle under the prefix given at install time (cmake --install --prefix),
# inside DESTDIR when it is set. Needs VANTLE_HACK_DIR and VANTLE_BINDIR.
set(hack_dir "${VANTLE_HACK_DIR}")
if(NOT IS_ABSOLUTE "${hack_dir}")
  set(hack_dir "${CMAKE_INSTALL_PREFIX}/${hack_dir}")
endif()
file(RELATIVE_PATH target "${hack_dir}" "${CMAKE_INSTALL_PREFIX}/${VANTLE_BINDIR}/vantle")
set(link "$ENV{DESTDIR}${hack_dir}/vantle")
message(STATUS "Installing: ${link} -> ${target}")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${hack_dir}")
file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${link}")
