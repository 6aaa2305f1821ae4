# Names a parent's libraries that link find_minimum while find_minimum is not
# installed with the parent: if the parent exports them, CMake stops with
# 'requires target "find_minimum" that is not in any export set', and this
# says how to mend it.

function(find_minimum_collect_targets directory out)
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        find_minimum_collect_targets("${subdirectory}" more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(find_minimum_name_linking_libraries)
    find_minimum_collect_targets("${CMAKE_SOURCE_DIR}" targets)
    set(linking "")
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "_LIBRARY$" OR target MATCHES "^find_minimum")
            continue()
        endif()
        get_target_property(private ${target} LINK_LIBRARIES)
        get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
        if("${private};${interface}" MATCHES "(^|[;:>])find_minimum(::find_minimum)?($|[;>])")
            list(APPEND linking ${target})
        endif()
    endforeach()
    if(linking)
        list(JOIN linking ", " names)
        message(STATUS "find_minimum: linked by ${names} but not installed with this project; to "
                       "install(EXPORT) a library that links it, configure with -DFIND_MINIMUM_INSTALL=ON "
                       "so that find_minimum's package is installed beside it")
    endif()
endfunction()
