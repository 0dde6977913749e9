cmake_minimum_required(VERSION 3.25)
# Fails when a source includes a layer above its own. Run on every build (cmake -P) with ROOT
# set to the source tree. The layers, lowest first, and what each may include:
#   engine    engine
#   packages  engine, packages, and the wire formats of the local services (server/*/protocol)
#   game      engine, packages, game
#   scenes    engine, packages, game, scenes
#   server    server (the local services share no code with the game)
#   apps      everything but tests
# tests and bench may include anything.
set(allowed_engine "engine/")
set(allowed_packages "engine/" "packages/" "server/[a-z_]+/protocol/")
set(allowed_game "engine/" "packages/" "game/")
set(allowed_scenes "engine/" "packages/" "game/" "scenes/")
set(allowed_server "server/")
set(allowed_apps "engine/" "packages/" "game/" "scenes/" "server/")

set(problems "")
foreach(layer engine packages game scenes server apps)
  file(GLOB_RECURSE srcs ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
  foreach(src ${srcs})
    file(STRINGS ${src} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z_]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" path "${line}")
      set(ok FALSE)
      foreach(prefix ${allowed_${layer}})
        if(path MATCHES "^${prefix}")
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        file(RELATIVE_PATH rel ${ROOT} ${src})
        string(REGEX REPLACE "/.*" "" target "${path}")
        string(APPEND problems "  ${rel}: ${line} (${layer} may not include ${target})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Includes that cross layers the wrong way:\n${problems}")
endif()
