#pragma once
// Whether a test database carries the demonstration data of db/demo.

namespace testdb {

enum class DemoData { Without, With };

} // namespace testdb
