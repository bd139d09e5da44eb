# Run after the LV2's manifest is written (cmake -P, with TTL set to its dsp.ttl):
# names each audio output port after its bus and channel ("Main L", "Main R",
# "Aux 1 L" .. "Aux 6 R"), as the Standalone app names its JACK ports. The LV2
# wrapper names them only by number ("Audio Out 1" ..) and gives the bus names to
# the port groups alone. The symbols (audio_out_1 ..) stay, so saved sessions
# still find their connections.

file(READ "${TTL}" ttl)
# Turtle's semicolons would split CMake's lists of matches.
string(REPLACE ";" "@SEMICOLON@" ttl "${ttl}")

# The groups' names, by group number; the first output group is the main bus.
string(REGEX MATCHALL "plug:output_group_[0-9]+\n\ta pg:OutputGroup @SEMICOLON@\n\tlv2:name \"[^\"]*\"" groups "${ttl}")
foreach(group IN LISTS groups)
    string(REGEX MATCH "^plug:output_group_([0-9]+)" number "${group}")
    set(number "${CMAKE_MATCH_1}")
    string(REGEX MATCH "lv2:name \"([^\"]*)\"$" name "${group}")
    set(name "${CMAKE_MATCH_1}")
    if(number EQUAL 1)
        set(name "Main")
    endif()
    set(group_name_${number} "${name}")
    set(group_channels_${number} 0)
endforeach()

# How many ports each group has.
string(REGEX MATCHALL "lv2:name \"Audio Out [0-9]+\" @SEMICOLON@\n\t\tpg:group plug:output_group_[0-9]+" ports "${ttl}")
foreach(port IN LISTS ports)
    string(REGEX MATCH "[0-9]+$" number "${port}")
    if(NOT DEFINED group_name_${number})
        message(FATAL_ERROR "${TTL}: an audio port names output group ${number}, which it does not describe")
    endif()
    math(EXPR count "${group_channels_${number}} + 1")
    set(group_channels_${number} ${count})
endforeach()

# Each port: its group's name and its channel, left and right for a stereo pair.
foreach(port IN LISTS ports)
    string(REGEX MATCH "[0-9]+$" number "${port}")
    if(NOT DEFINED seen_${number})
        set(seen_${number} 0)
    endif()
    math(EXPR channel "${seen_${number}}")
    math(EXPR next "${channel} + 1")
    set(seen_${number} ${next})

    set(side "${next}")
    if(group_channels_${number} EQUAL 2)
        if(channel EQUAL 0)
            set(side "L")
        else()
            set(side "R")
        endif()
    endif()

    string(REGEX REPLACE "lv2:name \"Audio Out [0-9]+\"" "lv2:name \"${group_name_${number}} ${side}\"" renamed "${port}")
    string(REPLACE "${port}" "${renamed}" ttl "${ttl}")
endforeach()

string(REPLACE "@SEMICOLON@" ";" ttl "${ttl}")
file(WRITE "${TTL}" "${ttl}")
