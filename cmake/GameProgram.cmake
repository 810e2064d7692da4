# The game's programs and where an install puts them: zuvav, the one command
# a player types, in bin; title and combat, which only the launcher starts,
# in a folder of their own under libexec, off the PATH.
include(GNUInstallDirs)

set(GAME_PROGRAMS_DIR "${CMAKE_INSTALL_LIBEXECDIR}/vornal-keeper" CACHE STRING
    "Where an install puts title and combat (relative to the prefix, or absolute)")

# The programs' folder as seen from the launcher's, for a launcher that finds
# them wherever the installed tree was copied or unpacked.
function(game_programs_from_launcher out)
  set(launcher "${CMAKE_INSTALL_BINDIR}")
  set(programs "${GAME_PROGRAMS_DIR}")
  if(NOT IS_ABSOLUTE "${launcher}")
    set(launcher "/prefix/${launcher}")
  endif()
  if(NOT IS_ABSOLUTE "${programs}")
    set(programs "/prefix/${programs}")
  endif()
  file(RELATIVE_PATH relative "${launcher}" "${programs}")
  set(${out} "${relative}" PARENT_SCOPE)
endfunction()

# game_program(NAME LAUNCHER|HELPER LIBRARIES lib...): the program built from
# main.cpp in the calling folder, with the C++ runtime linked in (loading and
# resolving the shared one was most of a program's start beyond what ncurses
# itself takes), installed where its kind belongs.
function(game_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "LAUNCHER;HELPER" "" "LIBRARIES")
  add_executable(${name} main.cpp)
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
  target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
  if(arg_LAUNCHER)
    install(TARGETS ${name} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  elseif(arg_HELPER)
    install(TARGETS ${name} RUNTIME DESTINATION "${GAME_PROGRAMS_DIR}")
  else()
    message(FATAL_ERROR "game_program(${name}): say LAUNCHER or HELPER")
  endif()
endfunction()
