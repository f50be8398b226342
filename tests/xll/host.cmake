# The tests' XLL host, shared with the benchmark (which builds without the
# tests). Its program exports MdCallBack12, undecorated on i686 as Excel's is.
include_guard(GLOBAL)
add_library(quorvel_xll_host STATIC ${CMAKE_CURRENT_LIST_DIR}/xll_host.cpp)
target_include_directories(quorvel_xll_host PUBLIC ${PROJECT_SOURCE_DIR})
if(CMAKE_SYSTEM_PROCESSOR MATCHES "i686")
  target_link_options(quorvel_xll_host INTERFACE -Wl,--kill-at)
endif()
