' The typical exchange through a script host: variables go by reference, literals by value,
' templates as arrays of variants.

Dim xml, envelope, action, n, i, lines, line, reply, r, p, q, element, beg, fin, v
Set xml = CreateObject("PELMXML_Project.PELMXML")
NoError "CreateObject"

' Building
xml.ClearKeywordTable
NoError "ClearKeywordTable"
xml.SetKeywordValue "Query.ID", "Q1"
xml.SetKeywordValue "Query.Type", "Status"
xml.SetKeywordValue "Item.Name", "left|right"
NoError "SetKeywordValue"

envelope = Array("never read", "<JMF [TimeStamp=] [Version=]>", "  <Query [ID=] Type=""[Type]"">", _
                 "BODY", "  </Query>", "</JMF>")
xml.Build "", envelope
NoError "Build envelope"
Dim bodyLines(2)
bodyLines(1) = "  <Item Name=""[Name]""/>"
bodyLines(2) = "  <Item Name=""[Name]""/>"
action = "BODY"
xml.Build action, bodyLines, True
NoError "Build body, fixed array by reference, format retained"

n = xml.MessageLineCount
NoError "MessageLineCount"
Check n = 7, "seven message lines, got " & n
Check TypeName(n) = "Integer", "MessageLineCount is 16-bit, got " & TypeName(n)
lines = ""
For i = 1 To n
  line = xml.MessageLine(i)
  Check Right(line, 2) = vbCrLf, "line " & i & " ends with CR LF"
  lines = lines & line
Next
NoError "MessageLine"
Check xml.MessageLine(1) = "<?xml version=""1.0"" encoding=""UTF-8"" ?>" & vbCrLf, "declaration line"
line = xml.MessageLine(2)
Check Left(line, 16) = "<JMF TimeStamp=""" And Right(line, 4) = """>" & vbCrLf And Len(line) = 45, _
      "time stamp line " & line
Check xml.MessageLine(3) = "<Query ID=""Q1"" Type=""Status"">" & vbCrLf, "header line " & xml.MessageLine(3)
Check xml.MessageLine(4) = "  <Item Name=""left""/>" & vbCrLf, "first body line " & xml.MessageLine(4)
Check xml.MessageLine(5) = "  <Item Name=""right""/>" & vbCrLf, "second body line"
Check xml.MessageLine(6) = "</Query>" & vbCrLf, "footer line"
Check xml.MessageLine(8) = "", "past the last line"
NoError "reading lines"

' Reading the reply
xml.ClearInput
reply = Array("<JMF>", "  <Response Type=""Status"" ID=""R&amp;1"">", _
              "    <Param Name=""A"" Value=""1""/>", "  </Response>", "</JMF>")
For Each line In reply
  r = xml.AddInput(line)
  Check IsEmpty(r), "AddInput gives an empty variant"
Next
NoError "AddInput"
xml.Parse
NoError "Parse"

element = "*Response"
p = xml.GetNodePointer(0, 0, 1, element, "Type")
NoError "GetNodePointer without the optional value"
Check p = 2, "Response is node 2, got " & p
Check TypeName(p) = "Long", "node index is 32-bit"
Check element = "*Response", "the pattern comes back unchanged"
Check xml.GetNodePointer(0, 0, 1, element, "Type", "Status") = 2, "with a wanted value"
Check xml.GetNodePointer(0, 0, 1, element, "Type", "Other") = 0, "with another value"

beg = 0
fin = 0
xml.GetNodeBegEnd p, beg, fin
NoError "GetNodeBegEnd"
Check beg = 2 And fin = 3, "subtree of Response is 2 to 3, got " & beg & " to " & fin
q = xml.GetNodePointer(beg, fin, 1, "*Param", "")
Check q = 3, "Param inside the subtree"
Check xml.NodeValue(beg, fin, 1, "*Param", "Value") = "1", "NodeValue without a default"
Check xml.NodeValue(0, 0, 1, "*Param", "Size", 7) = "7", "NodeValue with a default"
Check xml.NodeValue(0, 0, 1, "*Param", "Size") = "", "NodeValue, default left out"
Check xml.NodeValue(0, 0, 1, "*Response", "ID") = "R&1", "entities decoded"
Check xml.AttributeNames(0, 0, 1, "*Param", "") = "Name|Value", "AttributeNames"
NoError "queries"

' Failures reach the script as errors with our status and description; the object stays usable
' and what the operation set before failing stays set.
Dim fresh
Set fresh = CreateObject("PELMXML_Project.PELMXML")
beg = 5
fin = 9
fresh.GetNodeBegEnd 1, beg, fin
ExpectFailure BadIndex, "Subscript out of range", "GetNodeBegEnd before Parse"
Check beg = 1 And fin = 9, "nNodeBeg set before the failure, got " & beg & " and " & fin
Check fresh.MessageLineCount = 0, "usable after a failure"
NoError "after a failure"

Dim unsized()
fresh.Build "", unsized
ExpectFailure BadIndex, "Subscript out of range", "a template that is no array yet"
Check fresh.MessageLineCount = 0, "nothing changed by a null array"

fresh.Build "", Array("", "[ID=]")
ExpectFailure InvalidArg, "Invalid procedure call or argument", "removing from an empty line"
Check fresh.MessageLineCount = 1, "the declaration line stays"

Dim square(1, 1)
fresh.Build "", square
ExpectFailure BadIndex, "Subscript out of range", "a template of two dimensions"
Check fresh.MessageLineCount = 1, "declaration line written before line 1 is read"

fresh.Build "", Array("", "x"), "maybe"
ExpectFailure TypeMismatchStatus, "Type mismatch", "bRetainFormat that is no truth value"
NoError "after the failures"

Check xml.MessageLineCount = 7, "the first object is untouched"

Finish
