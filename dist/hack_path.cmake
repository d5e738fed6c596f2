# The installed program's path relative to the hack's folder, under the prefix
# CMAKE_INSTALL_PREFIX: sets hack_dir (the folder, absolute) and program_from_hack (the
# relative path). Needs VANTLE_HACK_DIR and VANTLE_BINDIR (each absolute or under the
# prefix). dist/CMakeLists.txt compiles the path into the hack at configure time and checks
# it again at install time, when `cmake --install --prefix` may name another prefix.
set(hack_dir "${VANTLE_HACK_DIR}")
if(NOT IS_ABSOLUTE "${hack_dir}")
  set(hack_dir "${CMAKE_INSTALL_PREFIX}/${hack_dir}")
endif()
set(bin_dir "${VANTLE_BINDIR}")
if(NOT IS_ABSOLUTE "${bin_dir}")
  set(bin_dir "${CMAKE_INSTALL_PREFIX}/${bin_dir}")
endif()
cmake_path(NORMAL_PATH hack_dir)
cmake_path(NORMAL_PATH bin_dir)
file(RELATIVE_PATH program_from_hack "${hack_dir}" "${bin_dir}/vantle")
