duoscope_add_test(engine_log_tests ${CMAKE_CURRENT_LIST_DIR}/log_test.cpp ${CMAKE_CURRENT_LIST_DIR}/random_test.cpp)
