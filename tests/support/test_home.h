#pragma once
#include <string>

// The temporary folder that HOME points to for this test process.
const std::string& TestHome();
