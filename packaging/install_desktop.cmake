# Run at install time, once the prefix is known (cmake --install --prefix, or CPack): writes the
# desktop entry and installs it. The entry starts the program by name when the folder it is
# installed in is on the PATH, and by its full name otherwise; the same for the icon and the
# folders the desktop looks for icons in.
# In: TARSEL_DESKTOP_IN, TARSEL_DESKTOP_OUT, TARSEL_APP_ID, TARSEL_BINDIR, TARSEL_DATADIR.
cmake_policy(VERSION 3.25)

function(tarsel_normal out path)
  string(REGEX REPLACE "/+$" "" path "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

function(tarsel_normal_list out text)
  string(REPLACE ":" ";" items "${text}")
  set(result "")
  foreach(item IN LISTS items)
    if(item)
      tarsel_normal(item "${item}")
      list(APPEND result "${item}")
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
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

tarsel_normal_list(path "$ENV{PATH}")
if(bindir IN_LIST path)
  set(TARSEL_EXEC tarsel)
else()
  tarsel_exec_argument(TARSEL_EXEC "${bindir}/tarsel")
endif()

set(data_home "$ENV{XDG_DATA_HOME}")
if(NOT data_home MATCHES "^/")
  set(data_home "$ENV{HOME}/.local/share")
endif()
set(data_dirs "$ENV{XDG_DATA_DIRS}")
if(NOT data_dirs)
  set(data_dirs "/usr/local/share:/usr/share")
endif()
tarsel_normal_list(data "${data_home}:${data_dirs}")
if(datadir IN_LIST data)
  set(TARSEL_ICON tarsel)
else()
  set(TARSEL_ICON "${datadir}/icons/hicolor/scalable/apps/tarsel.svg")
endif()

file(READ "${TARSEL_DESKTOP_IN}" entry)
string(CONFIGURE "${entry}" entry @ONLY)
file(WRITE "${TARSEL_DESKTOP_OUT}" "${entry}")
file(INSTALL DESTINATION "${datadir}/applications" TYPE FILE FILES "${TARSEL_DESKTOP_OUT}")
