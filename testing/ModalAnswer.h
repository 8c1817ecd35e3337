#pragma once
// A user who answers the next modal window (dialog or box): once one shows, it is handed to answer, on the event
// loop, as a user would meet it. Returns at once; polls every 5 ms and gives up, failing the test, after 5 s.

#include <functional>

class QWidget;

namespace velmor::test {

void whenModal(std::function<void(QWidget*)> answer);

} // namespace velmor::test
