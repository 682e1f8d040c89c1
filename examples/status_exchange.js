// The status exchange of the examples, from JScript through the automation server: the same
// query and reply as status_exchange.vbs, with the same output.
//
//   cscript //nologo status_exchange.js [reply file] [query file]
//
// The reply defaults to status_reply.xml beside this script, the query to status_query.xml in the
// current folder. The server must be registered (install.cmd, or regsvr32 pelmxml.dll) in the
// bitness of the script host that runs this.
var fso = new ActiveXObject("Scripting.FileSystemObject");
var args = WScript.Arguments;
var replyPath = args.length > 0 ? args.Item(0)
    : fso.BuildPath(fso.GetParentFolderName(WScript.ScriptFullName), "status_reply.xml");
var queryPath = args.length > 1 ? args.Item(1) : "status_query.xml";

function hex(number) { return (number >>> 0).toString(16).toUpperCase(); }

// Runs one step and stops the script when it fails, saying which step and why.
function step(name, run) {
  try {
    return run();
  } catch (e) {
    WScript.Echo(name + " failed: " + e.description + " (error &H" + hex(e.number) + ")");
    WScript.Quit(1);
  }
}

var xml = step("Creating the object", function () {
  return new ActiveXObject("PELMXML_Project.PELMXML");
});

// The keywords: Element.Name and a value; "|" separates the values handed out one per line.
step("Setting the keywords", function () {
  xml.ClearKeywordTable();
  xml.SetKeywordValue("JMF.SenderID", "Controller-7");
  xml.SetKeywordValue("JMF.Version", "1.2");
  xml.SetKeywordValue("Query.ID", "Q0001");
  xml.SetKeywordValue("Query.Note", "Tray <2> & \"fast\" mode");
  xml.SetKeywordValue("StatusQuParams.DeviceDetails", "Full");
});

// The envelope: element 0 is not read; the line BODY marks where the body goes.
step("Building the envelope", function () {
  xml.Build("", ["",
                 "<JMF [SenderID=] [TimeStamp=] [Version=]>",
                 "  <Query [ID=] Type=\"Status\">",
                 "    <Note>[Note]</Note>",
                 "BODY",
                 "  </Query>",
                 "</JMF>"]);
});

// The body grows a line per item asked for; each Item line takes the next of the values.
step("Building the body", function () {
  var items = ["Temperature", "Pressure", "Speed"];
  var units = ["C", "kPa", "rpm"];
  var body = ["", "    <StatusQuParams [DeviceDetails=] [JobDetails=]>"];
  for (var i = 0; i < items.length; i++) body.push("      <Item [Name=] [Unit=] [Channel=]/>");
  body.push("    </StatusQuParams>");
  xml.SetKeywordValue("Item.Name", items.join("|"));
  xml.SetKeywordValue("Item.Unit", units.join("|"));
  xml.Build("BODY", body);
});

// Every message line ends with CR LF already. The file is written in the system code page, which
// is UTF-8 for this message's ASCII text.
step("Writing the query", function () {
  var query = fso.CreateTextFile(queryPath, true);
  for (var n = 1; n <= xml.MessageLineCount(); n++) query.Write(xml.MessageLine(n));
  query.Close();
});
WScript.Echo("query: " + xml.MessageLineCount() + " lines written to " + queryPath);

// The reply, line by line.
step("Reading the reply", function () {
  var reply = fso.OpenTextFile(replyPath);
  xml.ClearInput();
  while (!reply.AtEndOfStream) xml.AddInput(reply.ReadLine());
  reply.Close();
});
step("Parsing the reply", function () { xml.Parse(); });

// NodeValue(first node, last node, nth match, element pattern, attribute[, default]): 0 and 0
// search the whole reply; "*Name" matches an element path ending in Name.
step("Reading the device info", function () {
  WScript.Echo("return code: " + xml.NodeValue(0, 0, 1, "*Response", "ReturnCode", "none"));
  WScript.Echo("device status: " + xml.NodeValue(0, 0, 1, "*DeviceInfo", "DeviceStatus"));
  WScript.Echo("details: " + xml.NodeValue(0, 0, 1, "*DeviceInfo", "StatusDetails"));
});

// JScript hands arguments over by value, so GetNodeBegEnd cannot give the range back here; the
// search starts at the Item named Speed instead and takes the first Limit from there on.
step("Reading the speed limit", function () {
  var speed = xml.GetNodePointer(0, 0, 1, "*Item", "Name", "Speed");
  WScript.Echo("speed limit: " + xml.NodeValue(speed, 0, 1, "*Limit", "High"));
});

step("Reading the items", function () {
  for (var nth = 1; xml.GetNodePointer(0, 0, nth, "*Item", "Name") > 0; nth++) {
    WScript.Echo("  item " + nth + ": " + xml.NodeValue(0, 0, nth, "*Item", "Name") + " = " +
                 xml.NodeValue(0, 0, nth, "*Item", "Value") + " " +
                 xml.NodeValue(0, 0, nth, "*Item", "Unit"));
  }
});

// A failure is an exception of the call: its number is the status, its description says what
// failed.
try {
  xml.GetNodeBegEnd(99, 0, 0);
} catch (e) {
  WScript.Echo("node 99: " + e.description + " (error &H" + hex(e.number) + ")");
}
WScript.Echo("exchange done");
