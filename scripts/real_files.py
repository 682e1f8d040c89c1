"""Reads every well-formed XML file under the given folders with pelmxml and with lxml, and
prints where the two differ: the element paths in document order, each element's attributes
(local names and values, namespace declarations aside) and its element text. Files that declare
entities are compared by their paths only, since pelmxml leaves entity references as written;
files in an encoding that pelmxml does not read are counted apart. Exits with 1 when a file
differs."""

import collections
import os
import sys

from lxml import etree

import pelmxml

SUFFIXES = (".xml", ".svg", ".conf", ".xsl", ".xsd", ".ui", ".glade", ".policy", ".rng", ".xhtml")
LARGEST = 20_000_000
SHOWN = 8
OTHER_ENCODING = "in an encoding not read"


def xml_files(folders):
    for folder in folders:
        for where, _, names in os.walk(folder):
            for name in names:
                if name.endswith(SUFFIXES):
                    yield os.path.join(where, name)


def read_document(path):
    """The bytes and lxml's tree of a well-formed file in any encoding, or None."""
    try:
        if os.path.getsize(path) > LARGEST:
            return None
        with open(path, "rb") as f:
            data = f.read()
        parser = etree.XMLParser(resolve_entities=False, huge_tree=True)
        return data, etree.fromstring(data, parser)
    except (OSError, etree.XMLSyntaxError, ValueError):
        return None


def elements(root):
    """(path, element) in document order, a path being the qualified names joined by '.'."""
    found = []

    def walk(element, parent):
        name = etree.QName(element).localname
        if element.prefix:
            name = element.prefix + ":" + name
        path = parent + "." + name if parent else name
        found.append((path, element))
        for child in element:
            if isinstance(child.tag, str):
                walk(child, path)

    walk(root, "")
    return found


def first_difference(xml, data, root):
    """What differs between the two readings of a file, or None."""
    xml.clear_input()
    try:
        xml.add_input_bytes(data)
        xml.parse()
    except pelmxml.Error as error:
        if "unsupported encoding" in str(error):
            return OTHER_ENCODING
        return f"error: {error}"
    ours = [
        (index, node.path)
        for index, node in enumerate(xml.nodes, start=1)
        if not node.path.split(".")[-1].startswith(("*CMT*", "?"))
    ]
    theirs = elements(root)
    for k, ((_, path), (want, _)) in enumerate(zip(ours, theirs)):
        if path != want:
            return f"element {k + 1}: path {path!r}, lxml {want!r}"
    if len(ours) != len(theirs):
        return f"{len(ours)} elements, lxml {len(theirs)}"
    if b"<!ENTITY" in data:
        return None
    for (index, path), (_, element) in zip(ours, theirs):
        attributes = {
            n: v
            for n, v in xml.attributes(index).items()
            if n != "xmlns" and not n.startswith("xmlns:")
        }
        # lxml names a prefixed attribute by its namespace, so only the local names are compared
        local = [n.split(":")[-1] for n in attributes]
        expected = [etree.QName(key).localname for key in element.attrib.keys()]
        if local != expected:
            return f"node {index} {path}: attribute names {local!r}, lxml {expected!r}"
        values = list(attributes.values())
        if values != list(element.attrib.values()):
            return f"node {index} {path}: attributes {values!r}, lxml {list(element.attrib.values())!r}"
        text = (element.text or "") + "".join(child.tail or "" for child in element)
        if xml.node_text(index) != text:
            return f"node {index} {path}: text {xml.node_text(index)!r}, lxml {text!r}"
    return None


def main(folders):
    counts = collections.Counter()
    xml = pelmxml.PELMXML()
    for path in xml_files(folders):
        document = read_document(path)
        if document is None:
            continue
        difference = first_difference(xml, *document)
        if difference == OTHER_ENCODING:
            counts["other encodings"] += 1
            continue
        counts["files"] += 1
        if difference is not None:
            counts["different"] += 1
            if counts["different"] <= SHOWN:
                print(f"{path}: {difference}")
    print(
        f"{counts['files']} files read, {counts['different']} differ, "
        f"{counts['other encodings']} in other encodings"
    )
    return 1 if counts["different"] else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:] or ["/usr/share", "/etc"]))
