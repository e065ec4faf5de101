# What `cmake --install` gives: the engine for other programs (libengine3d.so with its version,
# engine3d.h, engine3d.pc and the CMake package engine3d::engine3d), the support library
# (engine3d::support, sky_support.pc) and the demo as a runnable
# layout, lib/sky/ holding game beside its data/gfx/ images, started as bin/game (a link).
# Every path inside the install is relative, so the tree works under any --prefix.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set_target_properties(engine3d PROPERTIES VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR})
install(TARGETS engine3d EXPORT engine3dTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/engine/include/engine3d.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The support library beside it: its headers in include/sky_support/, libsky_support.a, the
# target engine3d::support and sky_support.pc.
install(TARGETS support EXPORT engine3dTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/sky_support)
install(FILES ${PROJECT_SOURCE_DIR}/support/crosstest.h ${PROJECT_SOURCE_DIR}/support/project.h
  ${PROJECT_SOURCE_DIR}/support/textops.h ${PROJECT_SOURCE_DIR}/support/shared.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/sky_support)

set(sky_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/engine3d)
install(EXPORT engine3dTargets NAMESPACE engine3d:: DESTINATION ${sky_cmake_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/engine3dConfig.cmake.in
  ${CMAKE_BINARY_DIR}/engine3dConfig.cmake INSTALL_DESTINATION ${sky_cmake_dir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/engine3dConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/engine3dConfig.cmake ${CMAKE_BINARY_DIR}/engine3dConfigVersion.cmake
  DESTINATION ${sky_cmake_dir})

# pkg-config finds the prefix from where the .pc file lies, so the file holds no absolute path.
file(RELATIVE_PATH SKY_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" SKY_PC_TO_PREFIX "${SKY_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/engine3d.pc.in ${CMAKE_BINARY_DIR}/engine3d.pc @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/sky_support.pc.in ${CMAKE_BINARY_DIR}/sky_support.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/engine3d.pc ${CMAKE_BINARY_DIR}/sky_support.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The demo: the program finds its images beside itself (wherever it is started from) and the
# engine one directory up, in lib/.
if(TARGET game)
  set(sky_demo_dir ${CMAKE_INSTALL_LIBDIR}/sky)
  file(RELATIVE_PATH sky_demo_to_lib /prefix/${sky_demo_dir} /prefix/${CMAKE_INSTALL_LIBDIR})
  string(REGEX REPLACE "/$" "" sky_demo_to_lib "${sky_demo_to_lib}")
  # One run path serves both trees, so the file is never edited at install (an in-place edit
  # needs the build-tree run path padded with empty entries, "$ORIGIN:::", and each empty entry
  # makes the loader search the working directory), and it names only the program's own folder
  # ($ORIGIN/.. would be build/ in the build tree, a folder the build did not make). The engine
  # lies beside the program in the build tree; once installed, a link beside the program leads
  # to it in lib/.
  set_target_properties(game PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "\$ORIGIN")
  install(TARGETS game RUNTIME DESTINATION ${sky_demo_dir})
  install(CODE "
    set(soname \"$<TARGET_SONAME_FILE_NAME:engine3d>\")
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${sky_demo_dir}/\${soname}\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"${sky_demo_to_lib}/\${soname}\" \"\${link}\" SYMBOLIC)
    message(STATUS \"Installing: \${link} -> ${sky_demo_to_lib}/\${soname}\")")
  get_property(sky_image_files GLOBAL PROPERTY SKY_IMAGE_FILES)
  install(FILES ${sky_image_files} DESTINATION ${sky_demo_dir}/data/gfx)
  file(RELATIVE_PATH sky_bin_to_game /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${sky_demo_dir}/game)
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/game\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"${sky_bin_to_game}\" \"\${link}\" SYMBOLIC)
    message(STATUS \"Installing: \${link} -> ${sky_bin_to_game}\")")
endif()
