# `cmake --install` puts one complete program folder in place: every file of
# the program lives in the folder of its executable, so the folder holds the
# executable, the control library, its registration and the hook pictures, and
# must be writable by the user who runs it (callerid.ini, calls.log and
# phonebook.log are kept there). Besides it: a launcher on the PATH (a
# symbolic link; the program finds its folder through /proc/self/exe, which
# resolves it), a desktop entry and an icon.
#
#   <prefix>/lib/brisa-ringlore/      the program folder
#   <prefix>/bin/brisa-ringlore       -> ../lib/brisa-ringlore/BrisaRinglore
#   <prefix>/share/applications/brisa-ringlore.desktop
#   <prefix>/share/icons/hicolor/{32x32,scalable}/apps/brisa-ringlore.{png,svg}
#
# The prefix defaults to ~/.local (see the top-level CMakeLists.txt), an
# install for the user who runs it; `--prefix` chooses another.

set(BR_INSTALL_FOLDER lib/brisa-ringlore)

install(TARGETS BrisaRinglore tavi
  RUNTIME DESTINATION ${BR_INSTALL_FOLDER}
  LIBRARY DESTINATION ${BR_INSTALL_FOLDER})
# The registration names the library relative to its own folder, so the
# build's file serves the installed folder as it is.
install(FILES ${BR_PROGRAM_DIR}/automation.reg
              ${PROJECT_SOURCE_DIR}/app/main/pictures/offhook.bmp
              ${PROJECT_SOURCE_DIR}/app/main/pictures/onhook.bmp
  DESTINATION ${BR_INSTALL_FOLDER})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/brisa-ringlore.png
  DESTINATION share/icons/hicolor/32x32/apps)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/brisa-ringlore.svg
  DESTINATION share/icons/hicolor/scalable/apps)

# The launcher link and the desktop entry depend on the prefix of this
# install (which --prefix may change), so they are made when installing.
# DESTDIR, for packaging, is where files go but not what the entry names.
install(CODE [[
  set(br_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  file(MAKE_DIRECTORY "${br_root}/bin")
  file(REMOVE "${br_root}/bin/brisa-ringlore")
  message(STATUS "Installing: ${br_root}/bin/brisa-ringlore")
  file(CREATE_LINK ../lib/brisa-ringlore/BrisaRinglore "${br_root}/bin/brisa-ringlore" SYMBOLIC)
  set(BR_LAUNCHER "${CMAKE_INSTALL_PREFIX}/bin/brisa-ringlore")
]])
install(CODE "set(br_desktop_template \"${PROJECT_SOURCE_DIR}/packaging/brisa-ringlore.desktop.in\")")
install(CODE [[
  message(STATUS "Installing: ${br_root}/share/applications/brisa-ringlore.desktop")
  configure_file("${br_desktop_template}" "${br_root}/share/applications/brisa-ringlore.desktop" @ONLY)
]])
