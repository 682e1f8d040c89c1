"""The exceptions that failing operations raise."""

from __future__ import annotations

import builtins
import enum
import errno
import os
from typing import Any, ClassVar, Dict, Optional, Tuple, Type


class ErrorKind(enum.Enum):
    """The four ways an operation of the component fails."""

    OVERFLOW = "Overflow"
    """A count, index or position left its 16-bit or 32-bit range."""
    INDEX = "Index"
    """A table slot outside the table was read or written."""
    CONVERSION = "Conversion"
    """A value could not be turned into the text needed, such as malformed UTF-8."""
    INVALID_ARGUMENT = "InvalidArgument"
    """A build had to remove a character from an output line that was still empty, or a file
    to read could not be opened or read (FileError)."""


class Error(Exception):
    """A failed operation of the component.

    ``str(error)`` is one line: the kind's description, where it happened, and the detail, such
    as ``"Overflow: template line 5, position 32768: ..."``. Nothing is rolled back and the
    object stays usable. Each kind raises its own subclass, which also derives from the
    built-in exception of that meaning, so ``except IndexError`` catches an index error too.

    Attributes:
        kind: the ErrorKind of the subclass.
        status: the automation status of the kind, as an unsigned 32-bit number: 0x8002000A
            overflow, 0x8002000B index, 0x80020005 conversion, 0x80070057 invalid argument
            (0x80004005, unspecified, on an Error made directly).
        description: the kind's standard description, such as ``"Subscript out of range"``.
        detail: what failed, or "".
        template_line, template_position: a build's template line (from 1) and the position in
            it, or None.
        key: the keyword key involved, or None.
        input_line, input_position: the received line and the position in it, or None.
        byte_offset: the offset of a malformed byte in UTF-8 input, from 0, or None.
        argument: the C++ name of the argument that failed, such as ``"cValue"``, or None.
        path: the file that add_input_file() was given, or None.
    """

    kind: ClassVar[Optional[ErrorKind]] = None
    default_status: ClassVar[int] = 0x80004005
    status: int

    def __init__(
        self,
        message: str,
        *,
        status: Optional[int] = None,
        description: str = "",
        detail: str = "",
        template_line: Optional[int] = None,
        template_position: Optional[int] = None,
        key: Optional[str] = None,
        input_line: Optional[int] = None,
        input_position: Optional[int] = None,
        byte_offset: Optional[int] = None,
        argument: Optional[str] = None,
        path: Optional[str] = None,
    ) -> None:
        super().__init__(message)
        self.status = type(self).default_status if status is None else status
        self.description = description
        self.detail = detail
        self.template_line = template_line
        self.template_position = template_position
        self.key = key
        self.input_line = input_line
        self.input_position = input_position
        self.byte_offset = byte_offset
        self.argument = argument
        self.path = path


class OverflowError(Error, builtins.OverflowError):
    """A count, index or position left its range (status 0x8002000A)."""

    kind = ErrorKind.OVERFLOW
    default_status = 0x8002000A


class IndexError(Error, builtins.IndexError):
    """A table slot outside the table was read (status 0x8002000B)."""

    kind = ErrorKind.INDEX
    default_status = 0x8002000B


class ConversionError(Error, builtins.ValueError):
    """A value could not be converted, such as malformed UTF-8 (status 0x80020005)."""

    kind = ErrorKind.CONVERSION
    default_status = 0x80020005


class InvalidArgumentError(Error, builtins.ValueError):
    """A build could not remove the character before a missing attribute, or add_input_file()
    could not open or read its file, which raises the FileError subclass (status 0x80070057)."""

    kind = ErrorKind.INVALID_ARGUMENT
    default_status = 0x80070057


class FileError(InvalidArgumentError, builtins.OSError):
    """add_input_file() could not open or read its file (status 0x80070057).

    Also an OSError, with ``errno``, ``strerror`` and ``filename`` set, so that ``except
    OSError`` catches it; a missing file raises the FileNotFoundError subclass, a file that
    may not be read PermissionError, a folder IsADirectoryError.
    """

    def __init__(self, message: str, *, system_error: Optional[int] = None, **fields: Any) -> None:
        super().__init__(message, **fields)
        self.errno = system_error  # type: ignore[assignment]
        self.strerror = None if system_error is None else os.strerror(system_error)  # type: ignore[assignment]
        self.filename = self.path

    # The message as the other errors have it, not OSError's "[Errno 2] ...".
    __str__ = Exception.__str__

    # OSError keeps errno, strerror and filename outside __dict__: they travel in the state.
    def __reduce__(self) -> Tuple[Type["FileError"], Tuple[Any, ...], Dict[str, Any]]:
        state = dict(self.__dict__, errno=self.errno, strerror=self.strerror,
                     filename=self.filename)
        return (type(self), self.args[:1], state)

    def __setstate__(self, state: Optional[Dict[str, Any]]) -> None:
        for name, value in (state or {}).items():
            setattr(self, name, value)


class FileNotFoundError(FileError, builtins.FileNotFoundError):
    """The file given to add_input_file() does not exist."""


class PermissionError(FileError, builtins.PermissionError):
    """The file given to add_input_file() may not be read."""


class IsADirectoryError(FileError, builtins.IsADirectoryError):
    """The path given to add_input_file() names a folder."""


def file_error_class(system_error: int) -> Type[FileError]:
    """The FileError subclass for an errno value, as OSError picks its own."""
    return {
        errno.ENOENT: FileNotFoundError,
        errno.EACCES: PermissionError,
        errno.EPERM: PermissionError,
        errno.EISDIR: IsADirectoryError,
    }.get(system_error, FileError)
