# The skin holder, the ownership record and the text and layout loaders of the application core,
# with the built-in artwork compiled in.
target_sources(appgui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Uformres.h ${CMAKE_CURRENT_LIST_DIR}/Uformres.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Uowner.h ${CMAKE_CURRENT_LIST_DIR}/Uowner.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Uloaders.h ${CMAKE_CURRENT_LIST_DIR}/Uloaders.cpp
    ${PROJECT_SOURCE_DIR}/resources/skin.qrc
)
target_link_libraries(appgui PUBLIC controls)
