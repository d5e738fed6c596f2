# Install-time part of dist/CMakeLists.txt: fails the installation when the hack, built to
# start the program at VANTLE_PROGRAM_FROM_HACK from its folder, would be installed where
# that path misses the program (an absolute VANTLE_HACK_DIR with an install prefix other
# than the configured one). Needs VANTLE_HACK_DIR, VANTLE_BINDIR, VANTLE_PROGRAM_FROM_HACK.
include("${CMAKE_CURRENT_LIST_DIR}/hack_path.cmake")
if(NOT program_from_hack STREQUAL VANTLE_PROGRAM_FROM_HACK)
  message(FATAL_ERROR "The hack in ${hack_dir} was built to start the program at "
    "${VANTLE_PROGRAM_FROM_HACK} from its folder, but the prefix ${CMAKE_INSTALL_PREFIX} "
    "puts it at ${program_from_hack}: configure with -DCMAKE_INSTALL_PREFIX=${CMAKE_INSTALL_PREFIX} "
    "and build again, or install with the configured prefix")
endif()
