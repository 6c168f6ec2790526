# ko_soname(VAR LIBRARY_PATH): the soname written in a shared library (the
# name the loader opens it by), read with readelf; a configure error when
# the file has none.
find_program(KO_READELF NAMES readelf ${CMAKE_READELF})
function(ko_soname var path)
  if(NOT KO_READELF)
    message(FATAL_ERROR "readelf is needed to read the soname of ${path}")
  endif()
  execute_process(COMMAND ${KO_READELF} -d ${path} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed ERROR_QUIET)
  if(failed OR NOT dynamic MATCHES "\\(SONAME\\)[^[]*\\[([^]]+)\\]")
    message(FATAL_ERROR "no soname in ${path}")
  endif()
  set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

# ko_library_soname(VAR PKG_PREFIX NAME): the soname of the library NAME
# among those pkg_check_modules found under PKG_PREFIX.
function(ko_library_soname var prefix name)
  foreach(path ${${prefix}_LINK_LIBRARIES})
    get_filename_component(file ${path} NAME)
    if(file MATCHES "^lib${name}\\.so")
      ko_soname(soname ${path})
      set(${var} ${soname} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "pkg-config found no library ${name} under ${prefix}: ${${prefix}_LINK_LIBRARIES}")
endfunction()

# ko_runtime_package(VAR FILE): the Debian package that holds the file FILE
# resolves to (dpkg-query -S on its real path); empty where dpkg does not
# know the file (a library built by hand) or is not there.
function(ko_runtime_package var path)
  set(${var} "" PARENT_SCOPE)
  if(NOT EXISTS ${path})
    return()
  endif()
  file(REAL_PATH ${path} real)
  execute_process(COMMAND dpkg-query -S ${real} OUTPUT_VARIABLE owner RESULT_VARIABLE failed
                  ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT failed AND owner MATCHES "^([^:, ]+)")
    set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
  endif()
endfunction()
