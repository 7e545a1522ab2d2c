# The operations of QuorvellaneSwitch beyond its properties, one file per flow.
target_sources(qv_device PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DecimalText.cpp ${CMAKE_CURRENT_LIST_DIR}/DecimalText.h
  ${CMAKE_CURRENT_LIST_DIR}/QuorvellaneSwitchTransactions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuorvellaneSwitchConnect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuorvellaneSwitchRead.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuorvellaneSwitchWrite.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuorvellaneSwitchPolling.cpp
)
