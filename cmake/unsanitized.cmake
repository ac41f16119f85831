# amp_unsanitized(TARGET): builds a fixture of the simulated board without the sanitizers that
# the test builds give every target (their options are the directory's, which the target
# inherits). A fixture's faults are not the daemon's, and under a sanitizer each of its starts
# and each of the daemon's requests to it costs several times its own work.
function(amp_unsanitized target)
    foreach(property COMPILE_OPTIONS LINK_OPTIONS)
        get_target_property(options ${target} ${property})
        if(options)
            list(FILTER options EXCLUDE REGEX "^-f(no-)?sanitize|^-fno-omit-frame-pointer$")
            set_target_properties(${target} PROPERTIES ${property} "${options}")
        endif()
    endforeach()
endfunction()
