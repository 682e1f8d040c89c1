// The typical exchange from JScript: arrays are script objects with a length, variables go by
// value (so the outputs of GetNodeBegEnd cannot come back here), and non-ASCII text is made with
// String.fromCharCode so that the script file stays ASCII.
function run() {
  var xml = new ActiveXObject("PELMXML_Project.PELMXML");
  var accented = "caf" + String.fromCharCode(0xE9) + " " + String.fromCharCode(0x20AC, 0xD83D, 0xDE00);

  xml.ClearKeywordTable();
  xml.SetKeywordValue("Query.ID", "Q1");
  xml.SetKeywordValue("Note.Text", accented + " <&>");
  xml.Build("", ["never read", "<JMF [TimeStamp=]>", "  <Query [ID=]>", "    <Note [Text=]/>",
                 "BODY", "</Query>", "</JMF>"]);
  xml.Build("BODY", ["", "<Item/>"]);
  var n = xml.MessageLineCount();
  check(n === 7, "seven message lines, got " + n);
  var text = "";
  for (var i = 1; i <= n; i++) text += xml.MessageLine(i);
  check(xml.MessageLine(1) === "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n", "declaration line");
  check(xml.MessageLine(3) === "<Query ID=\"Q1\">\r\n", "header line");
  check(xml.MessageLine(4) === "<Note Text=\"" + accented + " &lt;&amp;&gt;\"/>\r\n",
        "non-ASCII and escaped text " + xml.MessageLine(4));
  check(xml.MessageLine(5) === "<Item/>\r\n", "body line");
  check(text.split("\r\n").length === 8, "every line ends with CR LF");

  xml.ClearInput();
  var reply = ["<JMF>", "<Response Type=\"" + accented + "\">", "<Param Name=\"A\" Value=\"1\"/>",
               "</Response>", "</JMF>"];
  for (var j = 0; j < reply.length; j++) {
    check(typeof xml.AddInput(reply[j]) === "undefined", "AddInput gives an empty variant");
  }
  xml.Parse();
  var p = xml.GetNodePointer(0, 0, 1, "*Response", "Type");
  check(p === 2, "Response is node 2, got " + p);
  check(xml.GetNodePointer(0, 0, 1, "*Response", "Type", accented) === 2, "non-ASCII wanted value");
  check(xml.NodeValue(0, 0, 1, "*Response", "Type") === accented, "non-ASCII value read back");
  check(xml.NodeValue(0, 0, 1, "*Param", "Size", 7) === "7", "NodeValue with a default");
  check(xml.NodeValue(0, 0, 1, "*Param", "Size") === "", "NodeValue, default left out");
  check(xml.AttributeNames(0, 0, 1, "*Param", "") === "Name|Value", "AttributeNames");
  xml.GetNodeBegEnd(p, 0, 0);
  check(xml.GetNodePointer(2, 3, 1, "*Param", "Name", "A") === 3, "search inside a subtree");

  var fresh = new ActiveXObject("PELMXML_Project.PELMXML");
  fails(0x8002000B, "Subscript out of range", "GetNodeBegEnd before Parse",
        function () { fresh.GetNodeBegEnd(1, 0, 0); });
  fails(0x80070057, "Invalid procedure call or argument", "removing from an empty line",
        function () { fresh.Build("", ["", "[ID=]"]); });
  check(fresh.MessageLineCount() === 1, "usable after a failure, the declaration line stays");
  check(xml.MessageLineCount() === 7, "the first object is untouched");
}

finish(run);
