// Every form in which JScript passes a template: script arrays, with holes too, of numbers and
// truth values, an array of the platform (a VBArray) and its toArray(); and the elements that
// have no text.
function run() {
  var xml = new ActiveXObject("PELMXML_Project.PELMXML");
  // The lines built after the declaration line, without their line ends, joined by "|".
  function built(template) {
    xml.Build("", template);
    var lines = [];
    for (var i = 2; i <= xml.MessageLineCount(); i++) lines.push(xml.MessageLine(i).replace("\r\n", ""));
    return lines.join("|");
  }

  check(built(["unread", "<a/>", "<b/>"]) === "<a/>|<b/>", "script array");
  var sparse = ["unread", "<a/>"];
  sparse[3] = "<d/>";
  check(built(sparse) === "<a/>||<d/>", "holes read as empty lines: " + built(sparse));
  check(built(["unread", , "<b/>"]) === "|<b/>", "a hole in a literal");
  check(built(["", 7, -2.5, true, false, undefined, "x"]) === "7|-2.5|True|False||x",
        "numbers and truth values: " + built(["", 7, -2.5, true, false, undefined, "x"]));

  // A dictionary's keys come as an array of the platform.
  var keys = new ActiveXObject("Scripting.Dictionary");
  keys.Add("unread", 0);
  keys.Add("<a/>", 1);
  keys.Add("<b/>", 2);
  check(built(keys.Keys()) === "<a/>|<b/>", "VBArray");
  check(built(new VBArray(keys.Keys()).toArray()) === "<a/>|<b/>", "VBArray's toArray()");

  var typeMismatch = 0x80020005;
  var noText = "Type mismatch: argument Template: element ";
  built([""]);
  fails(typeMismatch, noText + "2 of the array has no text", "object element",
        function () { xml.Build("", ["", "<a/>", {}]); });
  fails(typeMismatch, noText + "1 ", "nested array", function () { xml.Build("", ["", ["<a/>"]]); });
  fails(typeMismatch, noText + "1 ", "null element", function () { xml.Build("", ["", null]); });
  check(xml.MessageLineCount() === 1, "nothing built by the failures");
  check(built(["", "<a/>"]) === "<a/>", "usable after the failures");
}

finish(run);
