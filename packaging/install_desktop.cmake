# Run at install time, once the prefix is known (cmake --install --prefix, or CPack): writes the
# desktop entry and installs it. Under /usr and /usr/local, whose bin/ is on every session's
# PATH and whose share/ is in every desktop's icon search path, the entry names the program
# and its icon; under any other prefix it gives their full names, as nothing else would find
# them. The rule rests on the prefix alone: the shell that runs the install (a build user's,
# a packager's) says nothing about the sessions that will start the program.
# In: TARSEL_DESKTOP_IN, TARSEL_DESKTOP_OUT, TARSEL_APP_ID, TARSEL_BINDIR, TARSEL_DATADIR.
cmake_policy(VERSION 3.25)

function(tarsel_normal out path)
  string(REGEX REPLACE "/+$" "" path "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# A full path as one quoted argument of an Exec key: ", `, $ and \ are escaped inside the
# quotes, then every backslash once more for the file's own string escapes, and a % doubled.
function(tarsel_exec_argument out path)
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${path}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(${out} "\"${quoted}\"" PARENT_SCOPE)
endfunction()

tarsel_normal(bindir "${CMAKE_INSTALL_PREFIX}/${TARSEL_BINDIR}")
tarsel_normal(datadir "${CMAKE_INSTALL_PREFIX}/${TARSEL_DATADIR}")

# The standard prefixes, with the program and the icon in their standard folders there.
tarsel_normal(prefix "${CMAKE_INSTALL_PREFIX}")
set(standard FALSE)
if(prefix STREQUAL "/usr" OR prefix STREQUAL "/usr/local")
  set(standard TRUE)
endif()
if(standard AND bindir STREQUAL "${prefix}/bin")
  set(TARSEL_EXEC tarsel)
else()
  tarsel_exec_argument(TARSEL_EXEC "${bindir}/tarsel")
endif()
if(standard AND datadir STREQUAL "${prefix}/share")
  set(TARSEL_ICON tarsel)
else()
  set(TARSEL_ICON "${datadir}/icons/hicolor/scalable/apps/tarsel.svg")
endif()

file(READ "${TARSEL_DESKTOP_IN}" entry)
string(CONFIGURE "${entry}" entry @ONLY)
file(WRITE "${TARSEL_DESKTOP_OUT}" "${entry}")
file(INSTALL DESTINATION "${datadir}/applications" TYPE FILE FILES "${TARSEL_DESKTOP_OUT}")
