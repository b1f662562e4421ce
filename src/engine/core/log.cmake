target_sources(duoscope_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LogSinks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Random.cpp)
