# The third-party libraries that a script runner carries inside itself:
# linked from their static archives, they cost no shared-library loading and
# no symbol lookups when a program starts (a loose script's runner would
# otherwise spend most of its start in the dynamic loader). Each target is
# Static::NAME, made once for the whole build and linked by the folders that
# include the library's headers.
#
# A library whose Debian package ships no archive (Box2D, SDL, curl, the
# sound decoders) stays a shared library, as do the C and C++ runtimes.
include_guard(GLOBAL)
find_package(PkgConfig REQUIRED)

# The system's own libraries, never taken from an archive: they must be the
# ones the C runtime loads.
set(qv_system_libraries c m dl rt pthread)

# The archive of a library name, or the name itself when there is none.
function(qv_static_archive name dirs out)
  if(name IN_LIST qv_system_libraries)
    set(${out} ${name} PARENT_SCOPE)
    return()
  endif()
  string(MAKE_C_IDENTIFIER "QV_ARCHIVE_${name}" var)
  find_library(${var} NAMES lib${name}.a HINTS ${dirs})
  if(${var})
    set(${out} ${${var}} PARENT_SCOPE)
  else()
    set(${out} ${name} PARENT_SCOPE)
  endif()
endfunction()

# qv_static_package(NAME MODULE...): Static::NAME, the pkg-config modules'
# archives in their static link order, with their headers and flags.
function(qv_static_package name)
  pkg_check_modules(QV_STATIC_${name} REQUIRED QUIET ${ARGN})
  set(prefix QV_STATIC_${name}_STATIC)
  set(items)
  foreach(library IN LISTS ${prefix}_LIBRARIES)
    qv_static_archive(${library} "${${prefix}_LIBRARY_DIRS}" item)
    list(APPEND items ${item})
  endforeach()
  # An archive must come after every archive that uses it: keep each one's
  # last place in pkg-config's order.
  list(REVERSE items)
  list(REMOVE_DUPLICATES items)
  list(REVERSE items)
  add_library(Static::${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(Static::${name} PROPERTIES
    INTERFACE_LINK_LIBRARIES "${items};Threads::Threads"
    INTERFACE_INCLUDE_DIRECTORIES "${${prefix}_INCLUDE_DIRS}"
    INTERFACE_COMPILE_OPTIONS "${${prefix}_CFLAGS_OTHER}")
endfunction()

find_package(Threads REQUIRED)
qv_static_package(cairo cairo cairo-ft)
qv_static_package(freetype freetype2)
qv_static_package(png libpng)
qv_static_package(jpeg libjpeg)
qv_static_package(sqlite3 sqlite3)
qv_static_package(minizip minizip zlib)

# mbed TLS has no pkg-config file on Debian: its archive by name.
qv_static_archive(mbedcrypto "" qv_mbedcrypto)
add_library(Static::mbedcrypto INTERFACE IMPORTED GLOBAL)
set_target_properties(Static::mbedcrypto PROPERTIES INTERFACE_LINK_LIBRARIES "${qv_mbedcrypto}")
