# The device session (no Qt), one file per flow, and the switch's operations over it.
target_sources(qv_device PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DecimalText.cpp ${CMAKE_CURRENT_LIST_DIR}/DecimalText.h
  ${CMAKE_CURRENT_LIST_DIR}/DeviceSession.cpp ${CMAKE_CURRENT_LIST_DIR}/DeviceSession.h
  ${CMAKE_CURRENT_LIST_DIR}/DeviceSessionConnect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FoundDongle.h
  ${CMAKE_CURRENT_LIST_DIR}/DeviceSessionRead.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceSessionWrite.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuorvellaneSwitchSession.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuorvellaneSwitchPolling.cpp
)
