# The tests' stand-in for Excel's Range, shared with the call benchmarks
# (which build without the tests).
include_guard(GLOBAL)
add_library(quorvel_range_double STATIC ${CMAKE_CURRENT_LIST_DIR}/range_double.cpp)
target_link_libraries(quorvel_range_double PUBLIC quorvel_worksheet_ole)
target_include_directories(quorvel_range_double PUBLIC ${PROJECT_SOURCE_DIR})
