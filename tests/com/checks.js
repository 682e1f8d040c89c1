// The checks every JScript test uses; the build puts this file in front of each test.
var passed = 0, failed = 0;

function check(ok, label) {
  if (ok) {
    passed++;
  } else {
    failed++;
    WScript.Echo("FAILED: " + label);
  }
}

// Runs fn and checks that it throws with this status and a description that starts with this one.
function fails(status, description, label, fn) {
  try {
    fn();
    check(false, label + ": no error");
  } catch (e) {
    check((e.number >>> 0) === status, label + ": status " + (e.number >>> 0).toString(16));
    check(e.description.indexOf(description) === 0, label + ": description " + e.description);
  }
}

// Runs the test and writes the closing line that the test runner reads.
function finish(run) {
  try {
    run();
  } catch (e) {
    check(false, "uncaught error " + (e.number >>> 0).toString(16) + " " + e.description);
  }
  WScript.Echo(passed + " passed, " + failed + " failed");
  if (failed > 0) WScript.Quit(1);
}

