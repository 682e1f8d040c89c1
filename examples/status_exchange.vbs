' The status exchange of the examples, from VBScript through the automation server: fills the
' keywords, builds the status query with its body in a dynamic array, writes it to a file, then
' reads the device's reply line by line and queries it.
'
'   cscript //nologo status_exchange.vbs [reply file] [query file]
'
' The reply defaults to status_reply.xml beside this script, the query to status_query.xml in the
' current folder. The server must be registered (regsvr32 pelmxml.dll) in the bitness of the
' script host that runs this.
Option Explicit
On Error Resume Next

Dim fso, xml, replyPath, queryPath
Set fso = CreateObject("Scripting.FileSystemObject")
replyPath = fso.BuildPath(fso.GetParentFolderName(WScript.ScriptFullName), "status_reply.xml")
queryPath = "status_query.xml"
If WScript.Arguments.Count > 0 Then replyPath = WScript.Arguments(0)
If WScript.Arguments.Count > 1 Then queryPath = WScript.Arguments(1)

' Stops the script when the call before failed, saying which step and why.
Sub CheckStep(stepName)
  If Err.Number <> 0 Then
    WScript.Echo stepName & " failed: " & Err.Description & " (error &H" & Hex(Err.Number) & ")"
    WScript.Quit 1
  End If
End Sub

Set xml = CreateObject("PELMXML_Project.PELMXML")
CheckStep "Creating the object"

' The keywords: Element.Name and a value; "|" separates the values handed out one per line.
xml.ClearKeywordTable
xml.SetKeywordValue "JMF.SenderID", "Controller-7"
xml.SetKeywordValue "JMF.Version", "1.2"
xml.SetKeywordValue "Query.ID", "Q0001"
xml.SetKeywordValue "Query.Note", "Tray <2> & ""fast"" mode"
xml.SetKeywordValue "StatusQuParams.DeviceDetails", "Full"
CheckStep "Setting the keywords"

' The envelope: element 0 is not read; the line BODY marks where the body goes.
Dim envelope
envelope = Array("", _
                 "<JMF [SenderID=] [TimeStamp=] [Version=]>", _
                 "  <Query [ID=] Type=""Status"">", _
                 "    <Note>[Note]</Note>", _
                 "BODY", _
                 "  </Query>", _
                 "</JMF>")
xml.Build "", envelope
CheckStep "Building the envelope"

' The body grows a line per item asked for; each Item line takes the next of the values.
Dim items, units, names, unitList, body, i
items = Array("Temperature", "Pressure", "Speed")
units = Array("C", "kPa", "rpm")
ReDim body(1)
body(1) = "    <StatusQuParams [DeviceDetails=] [JobDetails=]>"
For i = 0 To UBound(items)
  ReDim Preserve body(UBound(body) + 1)
  body(UBound(body)) = "      <Item [Name=] [Unit=] [Channel=]/>"
  If i > 0 Then
    names = names & "|"
    unitList = unitList & "|"
  End If
  names = names & items(i)
  unitList = unitList & units(i)
Next
ReDim Preserve body(UBound(body) + 1)
body(UBound(body)) = "    </StatusQuParams>"
xml.SetKeywordValue "Item.Name", names
xml.SetKeywordValue "Item.Unit", unitList
xml.Build "BODY", body
CheckStep "Building the body"

' Every message line ends with CR LF already. The file is written in the system code page, which
' is UTF-8 for this message's ASCII text.
Dim query, n
Set query = fso.CreateTextFile(queryPath, True)
CheckStep "Creating " & queryPath
For n = 1 To xml.MessageLineCount
  query.Write xml.MessageLine(n)
Next
query.Close
CheckStep "Writing the query"
WScript.Echo "query: " & xml.MessageLineCount & " lines written to " & queryPath

' The reply, line by line.
Dim reply
Set reply = fso.OpenTextFile(replyPath)
CheckStep "Opening " & replyPath
xml.ClearInput
Do Until reply.AtEndOfStream
  xml.AddInput reply.ReadLine
Loop
reply.Close
CheckStep "Reading the reply"
xml.Parse
CheckStep "Parsing the reply"

' NodeValue(first node, last node, nth match, element pattern, attribute[, default]): 0 and 0
' search the whole reply; "*Name" matches an element path ending in Name.
WScript.Echo "return code: " & xml.NodeValue(0, 0, 1, "*Response", "ReturnCode", "none")
WScript.Echo "device status: " & xml.NodeValue(0, 0, 1, "*DeviceInfo", "DeviceStatus")
WScript.Echo "details: " & xml.NodeValue(0, 0, 1, "*DeviceInfo", "StatusDetails")
CheckStep "Reading the device info"

' A search inside one element: GetNodeBegEnd gives the node range of the Item named Speed.
Dim speed, first, last
speed = xml.GetNodePointer(0, 0, 1, "*Item", "Name", "Speed")
first = 0
last = 0
xml.GetNodeBegEnd speed, first, last
WScript.Echo "speed limit: " & xml.NodeValue(first, last, 1, "*Limit", "High")
CheckStep "Reading the speed limit"

Dim nth
nth = 1
Do While xml.GetNodePointer(0, 0, nth, "*Item", "Name") > 0
  WScript.Echo "  item " & nth & ": " & xml.NodeValue(0, 0, nth, "*Item", "Name") & " = " & _
               xml.NodeValue(0, 0, nth, "*Item", "Value") & " " & _
               xml.NodeValue(0, 0, nth, "*Item", "Unit")
  nth = nth + 1
Loop
CheckStep "Reading the items"

' A failure is an error of the call: its number is the status, its description says what failed.
xml.GetNodeBegEnd 99, first, last
If Err.Number <> 0 Then
  WScript.Echo "node 99: " & Err.Description & " (error &H" & Hex(Err.Number) & ")"
  Err.Clear
End If
WScript.Echo "exchange done"
