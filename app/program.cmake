# The wizard window hosts the pages, so it sits above the pages library; the launcher (autorun/)
# runs it, and the program's assembly of all windows sits on top of both.
add_library(wizard STATIC Uformmain.h Uformmain.cpp)
target_include_directories(wizard PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(wizard PUBLIC pages appgui core)

add_library(program STATIC Uprogram.h Uprogram.cpp)
target_include_directories(program PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(program PUBLIC autorun wizard protocol appgui core)
target_link_libraries(QLMSetup PRIVATE program)
