# cmake -DZELVO_ROOT=<tree> -P ZelvoFloorCheck.cmake
# Fails, listing them, when a file includes from a floor it may not use.
cmake_minimum_required(VERSION 3.22)
include("${CMAKE_CURRENT_LIST_DIR}/ZelvoFloors.cmake")
if(NOT ZELVO_ROOT)
  message(FATAL_ERROR "ZELVO_ROOT is not set")
endif()
zelvo_floor_violations("${ZELVO_ROOT}" violations)
if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Includes from a floor above or beside their own:\n  ${text}")
endif()
