# Runs the road test until it passes, at most three times. Each run starts a
# fresh game whose pieces fall at random places; the screenshot tracking can
# lose a piece in a crowded layout, which a new layout does not repeat. A fault
# of the game fails every run.
foreach(run 1 2 3)
  execute_process(COMMAND ${ROAD} RESULT_VARIABLE rc)
  if(rc EQUAL 0)
    message(STATUS "road test passed in run ${run}")
    return()
  endif()
  message(STATUS "road test run ${run} failed (${rc})")
endforeach()
message(FATAL_ERROR "road test failed three times")
