# Installs the built tree into a fresh prefix and builds and runs the consumer
# project against it: once with COMPONENTS Core Expr while Qt cannot be found at
# all, once with COMPONENTS Qt; and configures it once with no components while
# Qt cannot be found. Run by CTest (PackageInstall) in the normal build:
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -DCXX=... [-DWITH_QT=ON] -P CheckInstall.cmake
foreach(var BUILD_DIR SOURCE_DIR WORK_DIR GENERATOR CXX)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CheckInstall.cmake: ${var} is not set")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(JOIN " " cmd ${ARGN})
    message(FATAL_ERROR "failed (${rc}): ${cmd}\n${out}\n${err}")
  endif()
  set(LAST_OUTPUT "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
# Private headers stay in the source tree: a host never sees the grid's internals.
file(GLOB_RECURSE private_headers ${prefix}/include/*_p.h)
if(private_headers)
  message(FATAL_ERROR "private headers were installed: ${private_headers}")
endif()
file(GLOB public_grid_header ${prefix}/include/tavogrid/grid/TavoGrid.h)
if(NOT public_grid_header)
  message(FATAL_ERROR "the grid's header was not installed")
endif()

# Without components and without Qt: Core and Expr load, Qt stays out.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/install/consumer -B ${WORK_DIR}/plain -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix} -DCONSUMER_PLAIN=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON)
message(STATUS "plain: configured")

set(variants core)
if(WITH_QT)
  list(APPEND variants qt)
endif()
foreach(variant IN LISTS variants)
  set(dir ${WORK_DIR}/${variant})
  set(args -S ${SOURCE_DIR}/tests/install/consumer -B ${dir} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
           -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${prefix})
  if(variant STREQUAL "core")
    # Qt must not be needed: make it unfindable.
    list(APPEND args -DCONSUMER_QT=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON)
  else()
    list(APPEND args -DCONSUMER_QT=ON)
  endif()
  run(${CMAKE_COMMAND} ${args})
  run(${CMAKE_COMMAND} --build ${dir})
  run(${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${dir}/consumer)
  message(STATUS "${variant}: ${LAST_OUTPUT}")
endforeach()
